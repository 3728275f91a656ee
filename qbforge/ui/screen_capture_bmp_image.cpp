/*
 * Converts between QImage and captured-picture bytes. It uses EncodeCapturedBmp and
 * DecodeCapturedBmp for the BMP layout and Qt's readers for any other format.
 */
#include "ui/screen_capture_bmp_image.h"

#include <cstring>

#include "capture/screen_capture_bmp.h"

namespace qbforge {

std::string CapturedBmpFromImage(const QImage& image) {
    if (image.isNull()) return {};
    // Converting first gives one 32-bit word per pixel, whatever the source format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Format_RGB32 rows are whole 32-bit words, so the stride is exact.
    return EncodeCapturedBmp(rgb.width(), rgb.height(),
                             reinterpret_cast<const std::uint32_t*>(rgb.constBits()),
                             std::size_t(rgb.bytesPerLine()) / 4);
}

QImage ImageFromPictureBytes(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (const auto pixels = DecodeCapturedBmp(bytes)) {
        QImage image(pixels->width, pixels->height, QImage::Format_RGB32);
        if (image.isNull()) return {};
        // Copied row by row through scanLine, because the decoded pixels are packed width by width
        // while the image's rows are addressed separately.
        for (int y = 0; y < pixels->height; ++y) {
            std::memcpy(image.scanLine(y), pixels->argb.data() + std::size_t(y) * pixels->width,
                        std::size_t(pixels->width) * 4);
        }
        return image;
    }
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
}

}  // namespace qbforge
