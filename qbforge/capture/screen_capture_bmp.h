#pragma once
// LastCapturedPicture's byte layout: a BMP file image of the taken area.
//
//   0-1    "BM"
//   2-5    file size: 58 + pixel data size (little-endian, as every field)
//   6-9    two reserved 16-bit words, 0
//   10-13  pixel data offset: 58
//   14-57  info block of 44 bytes: a BITMAPINFOHEADER whose size field holds
//          44, width, height (positive: rows bottom-up), planes 1, bit count
//          32, compression 0 (plain RGB, so no colour masks follow), image
//          size, resolution and palette fields 0; then 4 zero bytes that
//          belong to the block
//   58...  the pixel rows, bottom row first; each pixel blue, green, red, 0
//
// Thirty-two bits a pixel is what a true-colour display reports for a screen
// bitmap; it needs no row padding and no colour table.
//
// Qt's BMP reader refuses an info block of 44 bytes, so the decoder for this
// layout lives here too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qbforge {

namespace capture_bmp {
inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoBlockSize = 44;
inline constexpr std::size_t kInfoHeaderSize = 40;  // the fields; the rest of the block is zero
inline constexpr std::size_t kPixelOffset = kFileHeaderSize + kInfoBlockSize;
inline constexpr std::uint16_t kBitCount = 32;
inline constexpr std::uint32_t kCompressionRgb = 0;
}  // namespace capture_bmp

// Pixels as 0xAARRGGBB words (alpha ignored), top row first.
struct CapturedPixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> argb;
};

// The BMP bytes of an area of width by height pixels. `pixels` holds the rows
// top-down, `stride` words apart (at least width). Returns an empty string
// for an empty area.
std::string EncodeCapturedBmp(std::int32_t width, std::int32_t height,
                              const std::uint32_t* pixels, std::size_t stride);

// Reads uncompressed 24- and 32-bit BMP images with an info block of 40 bytes
// or more (so also the layout above), rows bottom-up or top-down. Anything
// else, or bytes shorter than the header promises, gives nullopt.
std::optional<CapturedPixels> DecodeCapturedBmp(std::string_view bytes);

}  // namespace qbforge
