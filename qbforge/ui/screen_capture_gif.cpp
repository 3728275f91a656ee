/*
 * Writes a QImage as GIF bytes in memory with giflib. EncodeGif converts the image to RGB32 and
 * builds an indexed picture from its exact colours, or from GifQuantizeBuffer when there are more
 * than 256. Encode then pads the colour map to a power of two and writes the header, image
 * descriptor and rows into a QByteArray through an output callback.
 */
#include "ui/screen_capture_gif.h"

#include <gif_lib.h>

#include <QHash>

#include <cstddef>
#include <optional>
#include <vector>

namespace qbforge {
namespace {

constexpr int kMaxColours = 256;
// GIF stores each side in 16 bits.
constexpr int kMaxSide = 65535;

// One colour-map index per pixel, rows top-down, and the colour map.
struct IndexedPicture {
    std::vector<GifColorType> colours;
    std::vector<GifByteType> pixels;
};

GifColorType ToGifColour(QRgb rgb) {
    return {GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb))};
}

std::optional<IndexedPicture> WithExactColours(const QImage& rgb) {
    IndexedPicture indexed;
    indexed.pixels.reserve(std::size_t(rgb.width()) * std::size_t(rgb.height()));
    QHash<QRgb, int> index_of;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The alpha byte is forced to opaque, so two pixels that differ only in it share one
            // map entry.
            const QRgb colour = line[x] | 0xFF000000u;
            auto found = index_of.constFind(colour);
            if (found == index_of.constEnd()) {
                // A 257th distinct colour ends the exact attempt, and EncodeGif then falls back to
                // median cut.
                if (indexed.colours.size() == kMaxColours) return std::nullopt;
                found = index_of.insert(colour, int(indexed.colours.size()));
                indexed.colours.push_back(ToGifColour(colour));
            }
            indexed.pixels.push_back(GifByteType(*found));
        }
    }
    return indexed;
}

std::optional<IndexedPicture> WithMedianCut(const QImage& rgb) {
    const std::size_t count = std::size_t(rgb.width()) * std::size_t(rgb.height());
    // GifQuantizeBuffer takes the three channels as separate planes, one byte per pixel, in the
    // same order as the output indexes.
    std::vector<GifByteType> red(count), green(count), blue(count);
    std::size_t i = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x, ++i) {
            red[i] = GifByteType(qRed(line[x]));
            green[i] = GifByteType(qGreen(line[x]));
            blue[i] = GifByteType(qBlue(line[x]));
        }
    }
    IndexedPicture indexed;
    indexed.colours.resize(kMaxColours);
    indexed.pixels.resize(count);
    // In: the most colours allowed. Out: the number the quantizer used, which the map is then cut
    // down to.
    int colour_count = kMaxColours;
    if (GifQuantizeBuffer(unsigned(rgb.width()), unsigned(rgb.height()), &colour_count, red.data(),
                          green.data(), blue.data(), indexed.pixels.data(),
                          indexed.colours.data()) == GIF_ERROR) {
        return std::nullopt;
    }
    indexed.colours.resize(std::size_t(colour_count));
    return indexed;
}

int AppendToArray(GifFileType* gif, const GifByteType* bytes, int length) {
    // UserData is the QByteArray given to EGifOpen; returning the full length tells giflib every
    // byte was taken.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

QByteArray Encode(IndexedPicture& indexed, int width, int height) {
    // A colour map holds a power of two of colours.
    const int bits = GifBitSize(int(indexed.colours.size()));
    indexed.colours.resize(std::size_t(1) << bits, GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(int(indexed.colours.size()), indexed.colours.data());
    if (map == nullptr) return {};

    QByteArray encoded;
    int error = 0;
    GifFileType* gif = EGifOpen(&encoded, AppendToArray, &error);
    // One image at the origin covering the whole screen, not interlaced and with no local map, so
    // it uses the global map.
    bool written = gif != nullptr &&
                   EGifPutScreenDesc(gif, width, height, bits, 0, map) != GIF_ERROR &&
                   EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
    for (int y = 0; written && y < height; ++y) {
        written = EGifPutLine(gif, indexed.pixels.data() + std::size_t(y) * std::size_t(width),
                              width) != GIF_ERROR;
    }
    // Closing writes the trailer and frees the writer, whatever went before.
    if (gif != nullptr && EGifCloseFile(gif, &error) == GIF_ERROR) written = false;
    GifFreeMapObject(map);
    return written ? encoded : QByteArray();
}

}  // namespace

QByteArray EncodeGif(const QImage& image) {
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::optional<IndexedPicture> indexed = WithExactColours(rgb);
    if (!indexed) indexed = WithMedianCut(rgb);
    if (!indexed) return {};
    return Encode(*indexed, rgb.width(), rgb.height());
}

}  // namespace qbforge
