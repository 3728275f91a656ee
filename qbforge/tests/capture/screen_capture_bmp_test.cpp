// LastCapturedPicture's BMP layout: exact header bytes, bottom-up rows, and a
// reader that refuses damaged headers before touching pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture/screen_capture_bmp.h"

namespace qbforge {
namespace {

// Little-endian readers and a writer for header fields, byte by byte, whatever the host's byte
// order.
std::uint32_t U32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}
void SetU32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// 3 by 2 pixels, top row first; a stride of 4 words leaves a gap word.
const std::vector<std::uint32_t> kPixels = {
    0xFF010203, 0xFF040506, 0xFF070809, 0xDEADBEEF,
    0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112, 0xDEADBEEF,
};

TEST(CapturedBmp, HeaderFieldsAndBottomUpRows) {
    // 3 by 2 pixels at 4 bytes each, without the gap words, are 24 bytes after a 58-byte header
    // (14 file bytes and a 44-byte info block): 82 in all.
    const std::string b = EncodeCapturedBmp(3, 2, kPixels.data(), 4);
    ASSERT_EQ(b.size(), 58u + 24u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(U32(b, 2), 82u);
    EXPECT_EQ(U32(b, 6), 0u);
    EXPECT_EQ(U32(b, 10), 58u);
    EXPECT_EQ(U32(b, 14), 44u);
    EXPECT_EQ(U32(b, 18), 3u);
    EXPECT_EQ(U32(b, 22), 2u);
    // One plane, 32 bits, compression 0, image size 24; the positive height marks bottom-up rows,
    // and the 20 bytes after the info fields are all 0.
    EXPECT_EQ(U16(b, 26), 1u);
    EXPECT_EQ(U16(b, 28), 32u);
    EXPECT_EQ(U32(b, 30), 0u);
    EXPECT_EQ(U32(b, 34), 24u);
    for (std::size_t at = 38; at < 58; ++at) EXPECT_EQ(b[at], 0) << at;
    // First stored row is the bottom one: blue, green, red, 0.
    EXPECT_EQ(b.substr(58, 4), std::string("\x0C\x0B\x0A\x00", 4));
    // Each stored row is 12 bytes, so the second starts at 70 and holds the top row's first pixel;
    // the alpha byte is written as 0 whatever the source holds.
    EXPECT_EQ(b.substr(70, 4), std::string("\x03\x02\x01\x00", 4));
}

TEST(CapturedBmp, RoundTripsThroughTheReader) {
    const auto decoded = DecodeCapturedBmp(EncodeCapturedBmp(3, 2, kPixels.data(), 4));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    // The reader gives rows top first and alpha 0xFF from the zero bytes; the gap words never come
    // back.
    EXPECT_EQ(decoded->argb, (std::vector<std::uint32_t>{0xFF010203, 0xFF040506, 0xFF070809,
                                                         0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112}));
}

TEST(CapturedBmp, NothingToEncodeGivesNoBytes) {
    // Zero width or height, or no pixel pointer, give an empty string, not a header alone.
    EXPECT_EQ(EncodeCapturedBmp(0, 2, kPixels.data(), 4), "");
    EXPECT_EQ(EncodeCapturedBmp(3, 0, kPixels.data(), 4), "");
    EXPECT_EQ(EncodeCapturedBmp(3, 2, nullptr, 4), "");
    EXPECT_EQ(EncodeCapturedBmp(5, 1, kPixels.data(), 4), "");  // stride shorter than a row
}

TEST(CapturedBmp, ReadsTopDownAndPadded24BitRows) {
    // 1 by 2, 24 bits: each row of 3 bytes is padded to 4; height -2 is top-down.
    std::string b(54 + 8, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // A 14-byte file header and a 40-byte info block put the pixels at 54; planes 1 and 24 bits
    // are the only other fields set.
    SetU32(b, 10, 54);
    SetU32(b, 14, 40);
    SetU32(b, 18, 1);
    SetU32(b, 22, static_cast<std::uint32_t>(-2));
    b[26] = 1;
    b[28] = 24;
    b.replace(54, 8, std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8));
    const auto decoded = DecodeCapturedBmp(b);
    ASSERT_TRUE(decoded);
    // 24-bit rows are blue, green, red, so bytes 01 02 03 read as 0xFF030201 with the pad byte
    // skipped, and the negative height keeps the first stored row first.
    EXPECT_EQ(decoded->argb, (std::vector<std::uint32_t>{0xFF030201, 0xFF060504}));
}

TEST(CapturedBmp, DamagedHeadersAreRefused) {
    const std::string good = EncodeCapturedBmp(3, 2, kPixels.data(), 4);
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        bool sixteen_bits;
    };
    // Each case spoils one field of a good encoding; sixteen_bits writes two bytes, for planes,
    // bit count and the "BM" mark. Height 3 claims more rows than 24 bytes hold, and 0x80000000 as
    // a signed height is the lowest int32, which has no positive opposite.
    const Case cases[] = {
        {"not BM", 0, 'X', true},
        {"info block too small", 14, 12, false},
        {"offset inside the header", 10, 40, false},
        {"offset past the end", 10, 1000, false},
        {"width 0", 18, 0, false},
        {"negative width", 18, static_cast<std::uint32_t>(-3), false},
        {"height 0", 22, 0, false},
        {"height past the data", 22, 3, false},
        {"lowest height", 22, 0x80000000u, false},
        {"huge width", 18, 0x7FFFFFFFu, false},
        {"two planes", 26, 2, true},
        {"8 bits", 28, 8, true},
        {"compressed", 30, 1, false},
    };
    for (const Case& c : cases) {
        std::string b = good;
        if (c.sixteen_bits) {
            b[c.at] = static_cast<char>(c.value);
            b[c.at + 1] = static_cast<char>(c.value >> 8);
        } else {
            SetU32(b, c.at, c.value);
        }
        EXPECT_FALSE(DecodeCapturedBmp(b)) << c.name;
    }
    // The reader also refuses a file one pixel byte short, or one ending at 53 bytes, inside the
    // smallest header.
    EXPECT_FALSE(DecodeCapturedBmp(good.substr(0, good.size() - 1))) << "pixels cut short";
    EXPECT_FALSE(DecodeCapturedBmp(good.substr(0, 53))) << "header cut short";
    EXPECT_FALSE(DecodeCapturedBmp(""));
}

}  // namespace
}  // namespace qbforge
