#include "store/rc4.h"

#include <utility>

namespace store {
namespace {

// Runs the output generator n steps, handing each output byte to use. The
// indices live in locals: stores into the byte array may alias the state's
// own i and j, which would otherwise be reloaded at every step.
template <typename Use>
inline void Generate(size_t n, Rc4State& state, Use use) {
    uint8_t* s = state.s;
    unsigned i = state.i;
    unsigned j = state.j;
    for (size_t k = 0; k < n; ++k) {
        i = (i + 1) & 0xFF;
        const unsigned si = s[i];
        j = (j + si) & 0xFF;
        const unsigned sj = s[j];
        s[i] = uint8_t(sj);
        s[j] = uint8_t(si);
        use(k, s[(si + sj) & 0xFF]);
    }
    state.i = uint8_t(i);
    state.j = uint8_t(j);
}

}  // namespace

void Rc4KeySchedule(const uint8_t* key, size_t key_length, Rc4State& state) {
    for (int k = 0; k < 256; ++k) state.s[k] = uint8_t(k);
    state.i = 0;
    state.j = 0;
    if (key_length == 0) return;
    uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        j = uint8_t(j + state.s[k] + key[size_t(k) % key_length]);
        std::swap(state.s[k], state.s[j]);
    }
}

void Rc4Discard(size_t n, Rc4State& state) {
    Generate(n, state, [](size_t, uint8_t) {});
}

void Rc4Crypt(uint8_t* data, size_t n, Rc4State& state) {
    Generate(n, state, [data](size_t k, uint8_t out) { data[k] ^= out; });
}

}  // namespace store
