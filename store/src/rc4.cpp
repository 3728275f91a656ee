#include "store/rc4.h"

#include <utility>

namespace store {
namespace {

// One step of the output generator; returns the output byte.
inline uint8_t NextOutput(Rc4State& state) {
    state.i = uint8_t(state.i + 1);
    state.j = uint8_t(state.j + state.s[state.i]);
    std::swap(state.s[state.i], state.s[state.j]);
    return state.s[uint8_t(state.s[state.i] + state.s[state.j])];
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
    for (size_t k = 0; k < n; ++k) NextOutput(state);
}

void Rc4Crypt(uint8_t* data, size_t n, Rc4State& state) {
    for (size_t k = 0; k < n; ++k) data[k] ^= NextOutput(state);
}

}  // namespace store
