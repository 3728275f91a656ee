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

namespace {

// `n` steps of each of the first `count` (1 to 3) streams, side by side.
void RunSideBySide(Rc4Output* streams, size_t count, size_t n) {
    Rc4Output& a = streams[0];
    if (count == 1) {
        Rc4Keystream(a.out, n, *a.state);
    } else if (count == 2) {
        Rc4Output& b = streams[1];
        Generator ga(*a.state);
        Generator gb(*b.state);
        for (size_t k = 0; k < n; ++k) {
            const uint8_t x = ga.Next();
            const uint8_t y = gb.Next();
            a.out[k] = x;
            b.out[k] = y;
        }
    } else {
        Rc4Output& b = streams[1];
        Rc4Output& c = streams[2];
        Generator ga(*a.state);
        Generator gb(*b.state);
        Generator gc(*c.state);
        for (size_t k = 0; k < n; ++k) {
            const uint8_t x = ga.Next();
            const uint8_t y = gb.Next();
            const uint8_t z = gc.Next();
            a.out[k] = x;
            b.out[k] = y;
            c.out[k] = z;
        }
    }
    for (size_t k = 0; k < count; ++k) {
        streams[k].out += n;
        streams[k].n -= n;
    }
}

}  // namespace

void Rc4KeystreamGroup(Rc4Output* streams, size_t count) {
    for (size_t first = 0; first < count; first += kRc4GroupSize) {
        Rc4Output group[kRc4GroupSize];
        size_t live = 0;
        for (size_t k = first; k < std::min(count, first + kRc4GroupSize); ++k) {
            if (streams[k].n > 0) group[live++] = streams[k];
        }
        // The streams that still want bytes run together as far as the
        // shortest of them; it then drops out.
        while (live > 0) {
            size_t shortest = group[0].n;
            for (size_t k = 1; k < live; ++k) shortest = std::min(shortest, group[k].n);
            RunSideBySide(group, live, shortest);
            size_t kept = 0;
            for (size_t k = 0; k < live; ++k) {
                if (group[k].n > 0) group[kept++] = group[k];
            }
            live = kept;
        }
    }
}

}  // namespace store
