/*
 * Computes the MD5 digest of a byte buffer in one call and returns it as 32 lowercase hex
 * characters. Whole 64-byte blocks are read straight from the input. The remaining bytes go into a
 * two-block stack buffer where the padding and length are added, and each block updates the
 * four-word state through ProcessBlock.
 */
#include "store/md5.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace store {
namespace {

// The additive constant for each of the 64 steps, indexed by step number.
constexpr uint32_t kSineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amounts per step; within each round of 16 steps one group of four repeats.
constexpr int kShifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

constexpr size_t kBlockSize = 64;

// n is always between 4 and 23 here, so neither shift reaches 32.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void ProcessBlock(const uint8_t* block, std::array<uint32_t, 4>& digest) {
    uint32_t m[16];
    // Message words are read little-endian, whatever the host byte order.
    for (int k = 0; k < 16; ++k) {
        m[k] = uint32_t(block[4 * k]) | uint32_t(block[4 * k + 1]) << 8 |
               uint32_t(block[4 * k + 2]) << 16 | uint32_t(block[4 * k + 3]) << 24;
    }
    uint32_t a = digest[0], b = digest[1], c = digest[2], d = digest[3];
    // Each round chooses its mixing function and message word: word k in the first round, then
    // (5k+1), (3k+5) and 7k modulo 16. For k = 20 that is word 5.
    for (int k = 0; k < 64; ++k) {
        uint32_t f;
        int g;
        if (k < 16) {
            f = (b & c) | (~b & d);
            g = k;
        } else if (k < 32) {
            f = (d & b) | (~d & c);
            g = (5 * k + 1) % 16;
        } else if (k < 48) {
            f = b ^ c ^ d;
            g = (3 * k + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * k) % 16;
        }
        const uint32_t rotated = RotateLeft(a + f + kSineTable[k] + m[g], kShifts[k]);
        // The four registers rotate each step, with b taking the rotated sum.
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // The block's result is added to the running state, not stored in its place.
    digest[0] += a;
    digest[1] += b;
    digest[2] += c;
    digest[3] += d;
}

}  // namespace

std::string Md5HexDigest(const void* data, size_t length) {
    std::array<uint32_t, 4> digest = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const auto* bytes = static_cast<const uint8_t*>(data);

    // For 130 bytes, whole is 128 and two blocks are hashed in place, leaving 2 bytes for the
    // tail.
    size_t whole = length - length % kBlockSize;
    for (size_t offset = 0; offset < whole; offset += kBlockSize) ProcessBlock(bytes + offset, digest);

    // The tail, the 0x80 marker and the bit length fill one or two last blocks.
    uint8_t tail[2 * kBlockSize] = {};
    const size_t rest = length - whole;
    if (rest > 0) std::memcpy(tail, bytes + whole, rest);
    tail[rest] = 0x80;
    // The tail needs the leftover bytes, one marker byte and eight length bytes. Up to 55 leftover
    // bytes fit in one block, while 56 to 63 need two, and an empty input still hashes one padding
    // block.
    const size_t tail_length = rest + 1 + 8 <= kBlockSize ? kBlockSize : 2 * kBlockSize;
    const uint64_t bit_length = uint64_t(length) * 8;
    // The bit length is stored little-endian in the last eight bytes of the padded tail.
    for (int k = 0; k < 8; ++k) tail[tail_length - 8 + k] = uint8_t(bit_length >> (8 * k));
    for (size_t offset = 0; offset < tail_length; offset += kBlockSize) ProcessBlock(tail + offset, digest);

    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int k = 0; k < 16; ++k) {
        // Output takes each state word's bytes lowest first, each written as two hex digits.
        const uint8_t byte = uint8_t(digest[k / 4] >> (8 * (k % 4)));
        text[2 * k] = kHex[byte >> 4];
        text[2 * k + 1] = kHex[byte & 0x0F];
    }
    return text;
}

}  // namespace store
