#pragma once
// SavePictureAs: picture bytes (LastCapturedPicture's BMP layout, or any
// picture Qt can read) written as a file in another picture format.

#include <QByteArray>
#include <QString>

#include <string_view>

namespace qbforge {

enum PictureFormat : int {
    kPictureBmp = 1,
    kPictureJpeg = 2,
    kPictureGif = 3,
    kPictureTiff = 4,
    kPicturePng = 5,
};

// The image-format name of a format, or an empty array when the format is
// none of 1 to 5 or this installation has no writer for it (TIFF needs Qt's
// image-formats plugins; GIF is written with giflib).
QByteArray PictureWriterFormat(int format);

// Encodes `picture` in `format` (JPEG at the writer's default quality) and
// writes it as the whole file `file_name`, created or replaced. Returns
// false, with nothing written and an existing file left as it was, when the
// bytes are empty or cannot be decoded, the format cannot be written, or the
// file cannot be written.
bool SavePictureAs(std::string_view picture, int format, const QString& file_name);

}  // namespace qbforge
