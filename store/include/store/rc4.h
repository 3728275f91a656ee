#pragma once
// The RC4 stream cipher, as the pieces the exam-library file encipherment is
// built from: key schedule, skipping output, XOR with the output, and the
// output itself.

#include <cstddef>
#include <cstdint>

namespace store {

// The permutation of 0..255 and the two output indices; copy it to restart a
// stream from the same point. Entries and indices are held in words, not
// bytes: the generator runs faster on them (every value stays below 256).
struct Rc4State {
    uint32_t s[256];
    uint32_t i;
    uint32_t j;
};

// Resets `state` to the identity with i = j = 0 and runs the key schedule
// over `key`. A key length of 0 leaves the identity permutation.
void Rc4KeySchedule(const uint8_t* key, size_t key_length, Rc4State& state);

// Advances the output generator by `n` bytes without using them.
void Rc4Discard(size_t n, Rc4State& state);

// XORs `n` bytes of `data` in place with the next `n` output bytes.
void Rc4Crypt(uint8_t* data, size_t n, Rc4State& state);

// Writes the next `n` output bytes to `out`.
void Rc4Keystream(uint8_t* out, size_t n, Rc4State& state);

// One stream's part in Rc4KeystreamGroup: the next `n` output bytes of
// `state` go to `out`.
struct Rc4Output {
    uint8_t* out;
    size_t n;
    Rc4State* state;
};

// Rc4Keystream of up to kRc4GroupSize independent states in one pass. Each
// step of one stream waits on the memory of the step before; running three
// side by side lets the processor overlap them, at about twice the speed of
// separate calls (four run no faster: their indices no longer fit the
// registers). A larger count is done in groups.
inline constexpr size_t kRc4GroupSize = 3;
void Rc4KeystreamGroup(Rc4Output* streams, size_t count);

}  // namespace store
