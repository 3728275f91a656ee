// SavePictureAs: LastCapturedPicture's BMP bytes written in the five formats,
// and every failure leaving the disk as it was.
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "screen_capture_test_support.h"
#include "ui/screen_capture_bmp_image.h"
#include "ui/screen_capture_save_picture.h"

namespace qbforge {
namespace {

class SavePictureAsTest : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir_{QDir(qEnvironmentVariable("EXAM_TEST_TMP", QDir::tempPath()))
                           .filePath(QStringLiteral("save_picture_XXXXXX"))};
    const QImage area_ = capture_test::KnownPixels().copy(390, 290, 40, 30);
    const std::string bmp_ = CapturedBmpFromImage(area_);
};

TEST_F(SavePictureAsTest, EachFormatIsWrittenWhereThisInstallationHasAWriter) {
    ASSERT_TRUE(dir_.isValid());
    struct Case {
        int format;
        const char* file;
        QByteArray reader_format;
        bool lossless;
    };
    const Case cases[] = {
        {kPictureBmp, "a.bmp", "bmp", true},    {kPictureJpeg, "a.jpg", "jpeg", false},
        {kPictureGif, "a.gif", "gif", true},    {kPictureTiff, "a.tif", "tiff", true},
        {kPicturePng, "a.png", "png", true},
    };
    for (const Case& c : cases) {
        const bool writable = QImageWriter::supportedImageFormats().contains(c.reader_format);
        EXPECT_EQ(!PictureWriterFormat(c.format).isEmpty(), writable) << c.file;
        EXPECT_EQ(SavePictureAs(bmp_, c.format, PathOf(c.file)), writable) << c.file;
        if (!writable) {
            EXPECT_FALSE(QFile::exists(PathOf(c.file))) << c.file;
            continue;
        }
        QImageReader reader(PathOf(c.file));
        EXPECT_EQ(reader.format(), c.reader_format) << c.file;
        const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), area_.size()) << c.file;
        if (c.lossless) {
            EXPECT_EQ(back, area_) << c.file;
        }
    }
}

TEST_F(SavePictureAsTest, FailuresWriteNothingAndKeepAnExistingFile) {
    ASSERT_TRUE(dir_.isValid());
    const QString kept = PathOf("kept.jpg");
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    struct Case {
        const char* name;
        std::string bytes;
        int format;
    };
    const Case cases[] = {
        {"empty bytes", "", kPictureJpeg},
        {"undecodable bytes", "BM not a picture at all", kPictureJpeg},
        {"format 0", bmp_, 0},
        {"format 6", bmp_, 6},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(SavePictureAs(c.bytes, c.format, kept)) << c.name;
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("earlier")) << c.name;
    }
    EXPECT_FALSE(SavePictureAs(bmp_, kPicturePng, PathOf("missing/folder/a.png")));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.jpg")});
}

TEST_F(SavePictureAsTest, PicturesQtCanReadAreConvertedToo) {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(SavePictureAs(bmp_, kPicturePng, PathOf("a.png")));
    QFile png(PathOf("a.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray bytes = png.readAll();
    ASSERT_TRUE(SavePictureAs(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                              kPictureBmp, PathOf("b.bmp")));
    EXPECT_EQ(QImage(PathOf("b.bmp")).convertToFormat(QImage::Format_RGB32), area_);
}

}  // namespace
}  // namespace qbforge
