#include "ui/screen_capture_save_picture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSaveFile>

#include "ui/screen_capture_bmp_image.h"
#include "ui/screen_capture_gif.h"

namespace qbforge {

QByteArray PictureWriterFormat(int format) {
    QByteArray name;
    switch (format) {
        case kPictureBmp: name = "bmp"; break;
        case kPictureJpeg: name = "jpeg"; break;
        case kPictureGif: name = "gif"; break;
        case kPictureTiff: name = "tiff"; break;
        case kPicturePng: name = "png"; break;
        default: return {};
    }
    // GIF is written with giflib (screen_capture_gif.h), the others by Qt.
    if (format != kPictureGif && !QImageWriter::supportedImageFormats().contains(name)) return {};
    return name;
}

bool SavePictureAs(std::string_view picture, int format, const QString& file_name) {
    const QByteArray writer_format = PictureWriterFormat(format);
    if (writer_format.isEmpty()) return false;
    const QImage image = ImageFromPictureBytes(picture);
    if (image.isNull()) return false;

    // Encoded in memory first, so a failing encoder leaves no file behind.
    QByteArray encoded;
    if (format == kPictureGif) {
        encoded = EncodeGif(image);
    } else {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, writer_format);
        if (!writer.write(image)) return false;
    }
    if (encoded.isEmpty()) return false;

    QSaveFile file(file_name);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(encoded) != encoded.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace qbforge
