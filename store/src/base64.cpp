/*
 * Converts between bytes and standard Base64 text with '=' padding. Encoding maps each three bytes
 * to four alphabet characters and pads the last short group. Decoding runs the reverse through a
 * 256-entry table built at compile time from the same alphabet.
 */
#include "store/base64.h"

#include <array>
#include <cstdint>

namespace store {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet decodes as 0.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (int k = 0; k < 64; ++k) table[uint8_t(kAlphabet[k])] = uint8_t(k);
    return table;
}

constexpr std::array<uint8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::string_view data) {
    // The group count rounds up: 4 bytes give 2 groups and 8 characters.
    const size_t groups = (data.size() + 2) / 3;
    std::string text(4 * groups, '\0');
    const auto* in = reinterpret_cast<const uint8_t*>(data.data());
    char* out = text.data();

    const size_t whole = data.size() / 3;
    for (size_t g = 0; g < whole; ++g, in += 3, out += 4) {
        out[0] = kAlphabet[in[0] >> 2];
        out[1] = kAlphabet[(in[0] & 3) << 4 | in[1] >> 4];
        out[2] = kAlphabet[(in[1] & 15) << 2 | in[2] >> 6];
        out[3] = kAlphabet[in[2] & 63];
    }
    const size_t rest = data.size() - 3 * whole;
    if (rest > 0) {
        const uint8_t b1 = in[0];
        const uint8_t b2 = rest == 2 ? in[1] : 0;
        out[0] = kAlphabet[b1 >> 2];
        out[1] = kAlphabet[(b1 & 3) << 4 | b2 >> 4];
        // Example: "Ma" gives "TWE=", and a single "M" gives "TQ==".
        out[2] = rest == 2 ? kAlphabet[(b2 & 15) << 2] : '=';
        out[3] = '=';
    }
    return text;
}

std::string Base64EncodeData(std::string_view data) { return Base64Encode(data); }

std::string Base64Decode(std::string_view text) {
    // Text after the first NUL byte is never decoded.
    text = text.substr(0, text.find('\0'));
    // Only whole groups of four characters are decoded; any 1 to 3 trailing characters are
    // dropped.
    const size_t groups = text.size() / 4;
    std::string data(3 * groups, '\0');
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    char* out = data.data();
    for (size_t g = 0; g < groups; ++g, in += 4, out += 3) {
        const uint8_t x1 = kDecodeTable[in[0]];
        const uint8_t x2 = kDecodeTable[in[1]];
        const uint8_t x3 = kDecodeTable[in[2]];
        const uint8_t x4 = kDecodeTable[in[3]];
        out[0] = char(uint8_t(x1 << 2 | x2 >> 4));
        out[1] = char(uint8_t((x2 & 15) << 4 | x3 >> 2));
        out[2] = char(uint8_t((x3 & 3) << 6 | x4));
    }
    // '=' decodes as 0, so padded positions yield zero bytes that are cut here. For example,
    // "TWE=" decodes to "Ma" plus a zero byte, and one byte of padding leaves "Ma".
    const size_t padding = text.find("==") != std::string_view::npos  ? 2
                           : text.find('=') != std::string_view::npos ? 1
                                                                      : 0;
    data.resize(data.size() > padding ? data.size() - padding : 0);
    return data;
}

}  // namespace store
