/*
 * Encodes a grid of 32-bit pixels as an uncompressed BMP file, and decodes such a BMP back into
 * opaque ARGB pixels. Encoding writes a file header, an info header and then 32-bit rows, with the
 * bottom row first. Decoding accepts 24-bit or 32-bit uncompressed RGB images stored in either row
 * order. It checks the header offsets and the pixel extent before reading any pixel, and returns
 * nullopt on anything else. The helpers below read and write little-endian integers at fixed
 * offsets in the byte string.
 */
#include "capture/screen_capture_bmp.h"

#include <limits>

namespace qbforge {

namespace {

using namespace capture_bmp;

// Writes little-endian; `out` must already be long enough, since indexing does not grow it.
void PutU16(std::string& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void PutU32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint16_t GetU16(std::string_view in, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) |
                                      static_cast<unsigned char>(in[at + 1]) << 8);
}

// Shifts in bytes from at+3 down to at, so the byte at `at` ends lowest, which is little-endian.
std::uint32_t GetU32(std::string_view in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(in[at + i]);
    return v;
}

// Offsets of the info header's fields, counted from the start of the file.
constexpr std::size_t kInfo = kFileHeaderSize;
constexpr std::size_t kWidthAt = kInfo + 4;
constexpr std::size_t kHeightAt = kInfo + 8;
constexpr std::size_t kPlanesAt = kInfo + 12;
constexpr std::size_t kBitCountAt = kInfo + 14;
constexpr std::size_t kCompressionAt = kInfo + 16;
constexpr std::size_t kImageSizeAt = kInfo + 20;

}  // namespace

std::string EncodeCapturedBmp(std::int32_t width, std::int32_t height,
                              const std::uint32_t* pixels, std::size_t stride) {
    // `stride` counts pixels (uint32 values), not bytes, between the starts of input rows.
    if (width <= 0 || height <= 0 || pixels == nullptr || stride < std::size_t(width)) return {};
    const std::uint64_t image_size = std::uint64_t(width) * std::uint64_t(height) * 4;
    // The file-size field is 32 bits, so the headers plus the pixels must fit below 2^32.
    if (image_size > std::numeric_limits<std::uint32_t>::max() - kPixelOffset) return {};

    std::string out(kPixelOffset + image_size, '\0');
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, static_cast<std::uint32_t>(kPixelOffset + image_size));
    PutU32(out, 10, kPixelOffset);
    PutU32(out, kInfo, kInfoBlockSize);
    PutU32(out, kWidthAt, static_cast<std::uint32_t>(width));
    PutU32(out, kHeightAt, static_cast<std::uint32_t>(height));
    PutU16(out, kPlanesAt, 1);
    PutU16(out, kBitCountAt, kBitCount);
    PutU32(out, kCompressionAt, kCompressionRgb);
    PutU32(out, kImageSizeAt, static_cast<std::uint32_t>(image_size));

    std::size_t at = kPixelOffset;
    // A positive height in the header means bottom-up storage, so the last input row is written
    // first: for height 3, rows 2, 1, then 0. Rows of 4 bytes per pixel never need padding.
    for (std::int32_t row = height - 1; row >= 0; --row) {
        const std::uint32_t* line = pixels + std::size_t(row) * stride;
        for (std::int32_t x = 0; x < width; ++x) {
            // Bytes go out as blue, green, red, then a zero byte; the input's top byte is dropped.
            out[at++] = static_cast<char>(line[x] & 0xFF);
            out[at++] = static_cast<char>((line[x] >> 8) & 0xFF);
            out[at++] = static_cast<char>((line[x] >> 16) & 0xFF);
            out[at++] = 0;
        }
    }
    return out;
}

std::optional<CapturedPixels> DecodeCapturedBmp(std::string_view bytes) {
    if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) return std::nullopt;
    if (bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const std::uint64_t pixel_offset = GetU32(bytes, 10);
    const std::uint64_t info_size = GetU32(bytes, kInfo);
    // The info header must fit before the pixel data, and the pixel data must start inside
    // `bytes`. This guarantee keeps `bytes.size() - pixel_offset` below from wrapping.
    if (info_size < kInfoHeaderSize || kFileHeaderSize + info_size > pixel_offset ||
        pixel_offset > bytes.size()) {
        return std::nullopt;
    }
    const auto width = static_cast<std::int32_t>(GetU32(bytes, kWidthAt));
    const auto raw_height = static_cast<std::int32_t>(GetU32(bytes, kHeightAt));
    const std::uint16_t bits = GetU16(bytes, kBitCountAt);
    // INT32_MIN is refused because its negation, needed for top-down images, overflows.
    if (width <= 0 || raw_height == 0 || raw_height == std::numeric_limits<std::int32_t>::min() ||
        GetU16(bytes, kPlanesAt) != 1 || (bits != 24 && bits != 32) ||
        GetU32(bytes, kCompressionAt) != kCompressionRgb) {
        return std::nullopt;
    }
    const bool bottom_up = raw_height > 0;
    const std::int32_t height = bottom_up ? raw_height : -raw_height;
    const std::uint64_t bytes_per_pixel = bits / 8;
    // Each row is padded to a multiple of 4 bytes: a width of 3 at 24 bits gives (72 + 31) / 32 *
    // 4 = 12 bytes, of which 9 hold pixels.
    const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    // Checked before allocating: the pixels must all be there.
    if (stride * std::uint64_t(height) > bytes.size() - pixel_offset) return std::nullopt;

    CapturedPixels picture;
    picture.width = width;
    picture.height = height;
    picture.argb.resize(std::size_t(width) * std::size_t(height));
    for (std::int32_t row = 0; row < height; ++row) {
        // The output is always top-down, so a bottom-up file is read from its last stored row.
        const std::int32_t stored = bottom_up ? height - 1 - row : row;
        const std::size_t line = pixel_offset + std::size_t(stored) * stride;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t at = line + std::size_t(x) * bytes_per_pixel;
            const auto blue = static_cast<unsigned char>(bytes[at]);
            const auto green = static_cast<unsigned char>(bytes[at + 1]);
            const auto red = static_cast<unsigned char>(bytes[at + 2]);
            // Alpha is forced to 0xFF; a 32-bit file's fourth byte is ignored.
            picture.argb[std::size_t(row) * std::size_t(width) + std::size_t(x)] =
                0xFF000000u | std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | blue;
        }
    }
    return picture;
}

}  // namespace qbforge
