#pragma once
// Between QImage and the BMP bytes of LastCapturedPicture (layout in
// screen_capture_bmp.h).

#include <QImage>

#include <string>
#include <string_view>

namespace qbforge {

// The BMP bytes of an image; empty for a null image.
std::string CapturedBmpFromImage(const QImage& image);

// Decodes picture bytes: the BMP layout of LastCapturedPicture, or any
// format Qt's image readers know. A null image when neither can read them.
QImage ImageFromPictureBytes(std::string_view bytes);

}  // namespace qbforge
