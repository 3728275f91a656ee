#pragma once
// The RC4 stream cipher, as the pieces the exam-library file encipherment is
// built from: key schedule, skipping output, and XOR with the output.

#include <cstddef>
#include <cstdint>

namespace store {

// A 256-byte permutation and the two output indices; copy it to restart a
// stream from the same point.
struct Rc4State {
    uint8_t s[256];
    uint8_t i;
    uint8_t j;
};

// Resets `state` to the identity with i = j = 0 and runs the key schedule
// over `key`. A key length of 0 leaves the identity permutation.
void Rc4KeySchedule(const uint8_t* key, size_t key_length, Rc4State& state);

// Advances the output generator by `n` bytes without using them.
void Rc4Discard(size_t n, Rc4State& state);

// XORs `n` bytes of `data` in place with the next `n` output bytes.
void Rc4Crypt(uint8_t* data, size_t n, Rc4State& state);

}  // namespace store
