/*
 * Enciphers and deciphers strings with single DES, one 8-byte block at a time. Encrypt and Decrypt
 * first turn the key text into 16 round keys stored in the object. ProcessBlocks then runs every
 * block through the initial permutation, sixteen RoundFunction steps and the inverse permutation.
 * Encryption pads the input to whole blocks first, and decryption strips that padding afterwards.
 * Each block is handled on its own with the same round keys, so equal plaintext blocks give equal
 * ciphertext blocks.
 */
#include "store/des_cipher.h"

#include <algorithm>

namespace store {
namespace {

// FIPS 46-3 tables, 1-based bit positions as the standard prints them.
constexpr int32_t kPc1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,  //
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,  //
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,  //
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

// Left rotations of the C and D halves for each round. MakeRoundKeys sums them, and the 16 entries
// add up to 28, so after round 16 both halves are back where PC-1 put them.
constexpr int32_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Picks the 48 round-key bits from the 56-bit C D register, by 1-based register position after
// rotation.
constexpr int32_t kPc2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,  //
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,   //
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,  //
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// Initial permutation applied to each 64-bit block before the rounds; kIpInverse undoes it after
// them.
constexpr int32_t kIp[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,  //
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,  //
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,  //
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};

constexpr int32_t kIpInverse[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,  //
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,  //
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,  //
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25,
};

// Widens the 32-bit right half to 48 bits by repeating the edge bits of each 4-bit group, so each
// 6-bit S-box input overlaps its neighbours.
constexpr int32_t kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,   //
    8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,  //
    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,  //
    24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
};

// Eight S-boxes of 4 rows by 16 columns, flattened so that box b, row r, column c sits at b*64 +
// r*16 + c.
constexpr int32_t kSboxes[512] = {
    // S1
    14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7,  //
    0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,  //
    4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0,  //
    15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13,  //
    // S2
    15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10,  //
    3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,  //
    0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15,  //
    13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9,  //
    // S3
    10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8,  //
    13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,  //
    13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7,  //
    1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12,  //
    // S4
    7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15,  //
    13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,  //
    10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4,  //
    3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14,  //
    // S5
    2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9,  //
    14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,  //
    4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14,  //
    11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3,  //
    // S6
    12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11,  //
    10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,  //
    9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6,  //
    4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13,  //
    // S7
    4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1,  //
    13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,  //
    1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2,  //
    6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12,  //
    // S8
    13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7,  //
    1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,  //
    7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8,  //
    2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11,
};

// Permutes the 32 S-box output bits before they are XORed into the left half.
constexpr int32_t kPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,  //
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

constexpr size_t kBlockSize = 8;
constexpr int kRoundKeyBits = 48;

// The array-reference parameter turns a size mismatch between a table and its member array into a
// compile error.
template <size_t N>
void CopyTable(const int32_t (&from)[N], std::array<int32_t, N>& to) {
    std::copy(std::begin(from), std::end(from), to.begin());
}

DesCipher::BlockBits BytesToBits(const char* bytes) {
    DesCipher::BlockBits bits;
    // Bit 0 is the most significant bit of byte 0. For example, a first byte of 0x80 gives bits[0]
    // = 1 and bits[1..7] = 0.
    for (int k = 0; k < 64; ++k) bits[k] = (uint8_t(bytes[k / 8]) >> (7 - k % 8)) & 1;
    return bits;
}

void BitsToBytes(const DesCipher::BlockBits& bits, char* bytes) {
    for (size_t b = 0; b < kBlockSize; ++b) {
        uint8_t byte = 0;
        // Shifts bits in most significant first, the reverse of BytesToBits, so the two round-trip
        // exactly.
        for (int k = 0; k < 8; ++k) byte = uint8_t(byte << 1 | (bits[8 * b + k] & 1));
        bytes[b] = char(byte);
    }
}

// result bit j = input bit table[j], both 1-based.
template <size_t N>
DesCipher::BlockBits Permute(const DesCipher::BlockBits& input, const std::array<int32_t, N>& table) {
    DesCipher::BlockBits result{};
    // Entries past N stay zero; every call in this file passes a 64-entry table.
    for (size_t j = 0; j < N; ++j) result[j] = input[table[j] - 1];
    return result;
}

}  // namespace

// The constant tables are copied into members before any key or block is processed.
DesCipher::DesCipher() { InitDesTables(); }

void DesCipher::InitDesTables() {
    CopyTable(kPc1, pc1_);
    CopyTable(kShifts, shifts_);
    CopyTable(kPc2, pc2_);
    CopyTable(kIp, ip_);
    CopyTable(kIpInverse, ip_inverse_);
    CopyTable(kExpansion, expansion_);
    CopyTable(kSboxes, sboxes_);
    CopyTable(kPermutation, permutation_);
}

// Round keys are rebuilt from key_text on every call. Padding always adds 1 to 8 bytes, so 13
// input bytes give 16 output bytes and 16 give 24.
std::string DesCipher::Encrypt(std::string_view data, std::string_view key_text) {
    MakeRoundKeys(KeyBytes(key_text));
    return ProcessBlocks(Pad(data), DesMode::kEncipher);
}

// Input bytes after the last whole block are ignored. The last byte of the deciphered text then
// says how many bytes to strip.
std::string DesCipher::Decrypt(std::string_view data, std::string_view key_text) {
    MakeRoundKeys(KeyBytes(key_text));
    return Unpad(ProcessBlocks(data, DesMode::kDecipher));
}

std::string DesCipher::Pad(std::string_view data) const {
    // n runs from 1 to 8, never 0: 13 bytes give n = 3 and 16 bytes in total, while 16 bytes give
    // n = 8 and 24 in total.
    const size_t n = kBlockSize - data.size() % kBlockSize;
    std::string padded;
    padded.reserve(data.size() + n);
    padded.append(data);
    // Each padding byte holds the count, which Unpad reads back from the last byte.
    padded.append(n, char(n));
    return padded;
}

DesCipher::Key DesCipher::KeyBytes(std::string_view key_text) const {
    // Key text stops at its first NUL, and only the first key.size() bytes count. Shorter text
    // leaves the remaining key bytes zero.
    key_text = key_text.substr(0, key_text.find('\0'));
    Key key{};
    for (size_t k = 0; k < key.size() && k < key_text.size(); ++k) key[k] = uint8_t(key_text[k]);
    return key;
}

std::string DesCipher::Unpad(std::string_view data) const {
    // The last byte is read as signed. A value of 3 strips three bytes from a 16-byte input,
    // leaving 13. A value of 0 strips nothing, and a byte of 0x80 or more goes negative, so after
    // the clamp it also strips nothing. Empty input gives an empty result.
    const int n = data.empty() ? 0 : int(int8_t(uint8_t(data.back())));
    // The clamp keeps a count larger than the data from underflowing: a last byte of 20 on 16
    // bytes yields an empty string.
    const long long kept = std::clamp<long long>(static_cast<long long>(data.size()) - n, 0,
                                                 static_cast<long long>(data.size()));
    return std::string(data.substr(0, size_t(kept)));
}

void DesCipher::MakeRoundKeys(const Key& key) {
    int32_t key_bits[64];
    // Key bytes are unpacked most significant bit first, like BytesToBits. PC-1 then drops the
    // eight parity positions and reorders the rest into the 56-bit register.
    for (int k = 0; k < 64; ++k) key_bits[k] = (key[k / 8] >> (7 - k % 8)) & 1;
    int32_t reg[56];
    for (int j = 0; j < 56; ++j) reg[j] = key_bits[pc1_[j] - 1];

    // shift is the running total, so each round key is read straight from the unrotated register
    // instead of rotating the register in place.
    int shift = 0;
    for (int round = 1; round <= 16; ++round) {
        shift += shifts_[round - 1];
        int32_t* round_key = &round_keys_[(round - 1) * kRoundKeyBits];
        for (int l = 0; l < kRoundKeyBits; ++l) {
            const int u = pc2_[l];
            // C and D (register bits 1..28 and 29..56) each rotated left.
            int bit = u + shift;
            // Wraps within the same half. In round 1 shift is 1, so u = 28 reads register bit 1
            // and u = 56 reads bit 29. The total never passes 28, so one subtraction is enough.
            if (u <= 28 ? bit > 28 : bit > 56) bit -= 28;
            round_key[l] = reg[bit - 1];
        }
    }
}

std::string DesCipher::ProcessBlocks(std::string_view data, DesMode mode) const {
    // A trailing partial block is dropped rather than processed, so the output is as long as the
    // whole blocks of input.
    const size_t blocks = data.size() / kBlockSize;
    std::string result(blocks * kBlockSize, '\0');
    for (size_t b = 0; b < blocks; ++b) {
        // Each block is processed independently with the same round keys; no state carries from
        // one block to the next.
        BlockBits block = Permute(BytesToBits(data.data() + b * kBlockSize), ip_);
        if (mode == DesMode::kEncipher) {
            EncryptRounds(block);
        } else {
            DecryptRounds(block);
        }
        BitsToBytes(Permute(block, ip_inverse_), result.data() + b * kBlockSize);
    }
    return result;
}

void DesCipher::EncryptRounds(BlockBits& block) const {
    // Round keys 1 to 16 are used in order. The last round skips the half swap, which lets running
    // the keys backwards decipher.
    for (int round = 1; round <= 16; ++round) RoundFunction(block, round, round != 16);
}

void DesCipher::DecryptRounds(BlockBits& block) const {
    // The same rounds with the keys in reverse order; round 1, which now comes last, skips the
    // swap.
    for (int round = 16; round >= 1; --round) RoundFunction(block, round, round != 1);
}

void DesCipher::RoundFunction(BlockBits& block, int round, bool swap) const {
    if (round < 1 || round > 16) return;  // there is no such round key
    const int32_t* left = block.data();
    const int32_t* right = block.data() + 32;
    const int32_t* round_key = &round_keys_[(round - 1) * kRoundKeyBits];

    int32_t expanded[48];
    // The right half is read here, before anything writes to block, so the swap below cannot
    // disturb it.
    for (int l = 0; l < 48; ++l) expanded[l] = right[expansion_[l] - 1] ^ round_key[l];

    int32_t substituted[32];
    for (int b = 0; b < 8; ++b) {
        const int32_t* x = &expanded[6 * b];
        // The outer bits of each 6-bit group choose the row and the middle four choose the column:
        // bits 1 0 1 1 0 1 give row 3, column 6.
        const int row = 2 * x[0] + x[5];
        const int column = 8 * x[1] + 4 * x[2] + 2 * x[3] + x[4];
        const int32_t value = sboxes_[b * 64 + row * 16 + column];
        // The 4-bit S-box result is unpacked most significant bit first.
        for (int k = 0; k < 4; ++k) substituted[4 * b + k] = (value >> (3 - k)) & 1;
    }

    int32_t new_right[32];  // L ^ f
    // substituted is read through the P permutation, so f is never stored on its own.
    for (int i = 0; i < 32; ++i) new_right[i] = left[i] ^ substituted[permutation_[i] - 1];

    // With swap, the old right half moves into the left and L ^ f goes on the right. Without it, L
    // ^ f replaces the left half and the right half stays as it is.
    if (swap) {
        std::copy(block.begin() + 32, block.end(), block.begin());
        std::copy(std::begin(new_right), std::end(new_right), block.begin() + 32);
    } else {
        std::copy(std::begin(new_right), std::end(new_right), block.begin());
    }
}

}  // namespace store
