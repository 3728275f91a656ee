#include "store/rc4.h"

#include <algorithm>
#include <utility>

namespace store {
namespace {

// One output step of a stream whose indices live in locals: stores into the
// array may alias the state's own i and j, which would otherwise be
// reloaded at every step.
struct Generator {
    explicit Generator(Rc4State& state) : state_(state), s_(state.s), i_(state.i), j_(state.j) {}
    ~Generator() {
        state_.i = i_;
        state_.j = j_;
    }
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    uint8_t Next() {
        i_ = (i_ + 1) & 0xFF;
        const uint32_t si = s_[i_];
        j_ = (j_ + si) & 0xFF;
        const uint32_t sj = s_[j_];
        s_[i_] = sj;
        s_[j_] = si;
        return static_cast<uint8_t>(s_[(si + sj) & 0xFF]);
    }

private:
    Rc4State& state_;
    uint32_t* s_;
    uint32_t i_;
    uint32_t j_;
};

}  // namespace

void Rc4KeySchedule(const uint8_t* key, size_t key_length, Rc4State& state) {
    for (uint32_t k = 0; k < 256; ++k) state.s[k] = k;
    state.i = 0;
    state.j = 0;
    if (key_length == 0) return;
    // The key position wraps by comparison: a division per step would cost
    // more than the rest of the step (one schedule per 4096-byte block).
    uint32_t j = 0;
    size_t at = 0;
    for (size_t k = 0; k < 256; ++k) {
        j = (j + state.s[k] + key[at]) & 0xFF;
        std::swap(state.s[k], state.s[j]);
        if (++at == key_length) at = 0;
    }
}

void Rc4Discard(size_t n, Rc4State& state) {
    Generator g(state);
    for (size_t k = 0; k < n; ++k) g.Next();
}

void Rc4Crypt(uint8_t* data, size_t n, Rc4State& state) {
    Generator g(state);
    for (size_t k = 0; k < n; ++k) data[k] ^= g.Next();
}

void Rc4Keystream(uint8_t* out, size_t n, Rc4State& state) {
    Generator g(state);
    for (size_t k = 0; k < n; ++k) out[k] = g.Next();
}

void Rc4KeystreamPair(uint8_t* out_a, size_t n_a, Rc4State& a, uint8_t* out_b, size_t n_b,
                      Rc4State& b) {
    const size_t both = std::min(n_a, n_b);
    {
        Generator ga(a);
        Generator gb(b);
        for (size_t k = 0; k < both; ++k) {
            const uint8_t x = ga.Next();
            const uint8_t y = gb.Next();
            out_a[k] = x;
            out_b[k] = y;
        }
    }
    Rc4Keystream(out_a + both, n_a - both, a);
    Rc4Keystream(out_b + both, n_b - both, b);
}

}  // namespace store
