#pragma once
// DES (FIPS 46-3) in ECB mode with PKCS#5 padding, for the short secrets the
// system stores or sends enciphered. Bits are held one per integer and every
// permutation is driven by the standard's tables, 1-based as printed there;
// bit 1 of a block is the most significant bit of its first byte.
//
// The key rule and the lenient unpadding are part of the stored formats:
// texts enciphered by earlier copies of the programs must still decipher.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

enum class DesMode : int { kEncipher = 0, kDecipher = 1 };

class DesCipher {
public:
    using Key = std::array<uint8_t, 8>;
    using BlockBits = std::array<int32_t, 64>;  // one bit (0 or 1) per element

    // The tables filled in, the round keys zero until MakeRoundKeys.
    DesCipher();

    DesCipher Copy() const { return *this; }

    // PKCS#5 padding, then every block enciphered under KeyBytes(key_text):
    // 1 to 8 bytes longer than `data`, always whole blocks.
    std::string Encrypt(std::string_view data, std::string_view key_text);
    // Whole blocks deciphered (a trailing part under 8 bytes is ignored),
    // then Unpad. A wrong key gives garbage, never an error.
    std::string Decrypt(std::string_view data, std::string_view key_text);

    // Appends n = 8 - (length mod 8) bytes of value n.
    std::string Pad(std::string_view data) const;
    // The key text ends at its first NUL; its first 8 bytes, zero-filled to 8.
    Key KeyBytes(std::string_view key_text) const;
    // Drops as many bytes as the last byte says, read as a signed 8-bit
    // number and limited to between none and all; the padding is not checked.
    std::string Unpad(std::string_view data) const;

    // The FIPS 46-3 key schedule into the 16 round keys.
    void MakeRoundKeys(const Key& key);
    // Every whole 8-byte block through IP, the 16 rounds and IP^-1.
    std::string ProcessBlocks(std::string_view data, DesMode mode) const;
    void EncryptRounds(BlockBits& block) const;
    void DecryptRounds(BlockBits& block) const;
    // One Feistel round with round key `round` (1..16). With `swap` the halves
    // become (R, L ^ f), without it (L ^ f, R), as the last round wants.
    // A round number outside 1..16 leaves the block unchanged.
    void RoundFunction(BlockBits& block, int round, bool swap) const;

    // Copies the eight standard tables into the object.
    void InitDesTables();

private:
    std::array<int32_t, 56> pc1_{};
    std::array<int32_t, 16> shifts_{};
    std::array<int32_t, 48> pc2_{};
    std::array<int32_t, 64> ip_{};
    std::array<int32_t, 64> ip_inverse_{};
    std::array<int32_t, 48> expansion_{};
    std::array<int32_t, 512> sboxes_{};  // S1..S8, 4 rows x 16 columns each
    std::array<int32_t, 32> permutation_{};
    std::array<int32_t, 768> round_keys_{};  // 16 x 48 bits, round 1 first
};

}  // namespace store
