#include "ui/screen_capture_save_picture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QFile>

#include "ui/screen_capture_bmp_image.h"
#include "ui/screen_capture_gif.h"
#include "store/whole_file.h"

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

    // Whole or not at all, and never through another user's link at the name.
    return store::ReplaceFileContents(QFile::encodeName(file_name).toStdString(),
                                      std::string_view(encoded.constData(), size_t(encoded.size())));
}

}  // namespace qbforge
