// SavePictureAs: LastCapturedPicture's BMP bytes written in all five formats,
// and every failure leaving the disk as it was.
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

#include "screen_capture_test_support.h"
#include "ui/screen_capture_bmp_image.h"
#include "ui/screen_capture_save_picture.h"

namespace qbforge {
namespace {

// Each test gets a fresh temporary directory under EXAM_TEST_TMP, or the system temp folder when
// that is unset. area_ is a fixed 40×30 cut of the known pixels, and bmp_ holds the same pixels as
// captured-picture BMP bytes, which is the input SavePictureAs receives.
class SavePictureAsTest : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // QTemporaryDir removes itself and its contents when the fixture is destroyed. Creation can
    // fail, so every test starts by asserting isValid().
    QTemporaryDir dir_{QDir(qEnvironmentVariable("EXAM_TEST_TMP", QDir::tempPath()))
                           .filePath(QStringLiteral("save_picture_XXXXXX"))};
    // The cut covers 390..429 × 290..319, so it holds both the position gradient and part of the
    // flat block at 400..419 × 300..319.
    const QImage area_ = capture_test::KnownPixels().copy(390, 290, 40, 30);
    const std::string bmp_ = CapturedBmpFromImage(area_);
};

TEST_F(SavePictureAsTest, EveryFormatIsWrittenAndReadsBack) {
    ASSERT_TRUE(dir_.isValid());
    struct Case {
        int format;
        const char* file;
        QByteArray reader_format;
        bool lossless;
    };
    // Only BMP, TIFF and PNG are compared pixel for pixel. JPEG is lossy, and GIF reduces this
    // area's colours, so those two are checked for format and size only.
    const Case cases[] = {
        {kPictureBmp, "a.bmp", "bmp", true},    {kPictureJpeg, "a.jpg", "jpeg", false},
        // The area has more than 256 colours (see the GIF test below).
        {kPictureGif, "a.gif", "gif", false},   {kPictureTiff, "a.tif", "tiff", true},
        {kPicturePng, "a.png", "png", true},
    };
    for (const Case& c : cases) {
        // The name PictureWriterFormat gives for each format must be the one QImageReader later
        // reports for the written file.
        EXPECT_EQ(PictureWriterFormat(c.format), c.reader_format) << c.file;
        ASSERT_TRUE(SavePictureAs(bmp_, c.format, PathOf(c.file))) << c.file;
        QImageReader reader(PathOf(c.file));
        EXPECT_EQ(reader.format(), c.reader_format) << c.file;
        // Converting to RGB32 lets the comparison with area_ ignore how the file stored its
        // pixels, for example as 24-bit or indexed.
        const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), area_.size()) << c.file;
        if (c.lossless) {
            EXPECT_EQ(back, area_) << c.file;
        }
    }
}

// Mean difference per colour component between two pictures of one size.
double MeanComponentDifference(const QImage& a, const QImage& b) {
    // Each pixel adds at most 3 × 255 = 765. For the 64×64 picture that is at most 3,133,440,
    // which fits in a long.
    long total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q));
        }
    }
    // Divides by the number of components, not pixels. For 64×64 that is 12,288, so a total of
    // 98,304 gives a mean of 8. The caller must pass b at least as large as a.
    return double(total) / (3.0 * a.width() * a.height());
}

// GIF holds 256 colours: a picture with no more keeps them exactly; one with
// more is reduced to colours chosen from its own (a fixed palette of evenly
// spaced colours would be off by about 13 on average here).
TEST_F(SavePictureAsTest, GifKeepsUpTo256ColoursExactlyAndChoosesCloseOnesForMore) {
    ASSERT_TRUE(dir_.isValid());
    // x/4*25 gives ten reds (0..225) over x 0..39, and 255 − y/3*20 gives ten greens (255..75)
    // over y 0..29. With blue fixed, that makes 10 × 10 = 100 colours.
    QImage few(40, 30, QImage::Format_RGB32);
    // Red x*4 and green y*4 differ for every pixel, so all 4096 pixels of this picture have
    // distinct colours.
    QImage many(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (x < few.width() && y < few.height()) {
                few.setPixel(x, y, qRgb(x / 4 * 25, 255 - y / 3 * 20, 77));  // 100 colours
            }
            many.setPixel(x, y, qRgb(x * 4, y * 4, 128 + x));
        }
    }
    struct Case {
        const char* file;
        QImage picture;
        double mean_difference;
    };
    // A page of text: white paper and the greys of anti-aliased letters, 256
    // colours in all, the most that are kept exactly.
    QImage page(256, 8, QImage::Format_RGB32);
    // Row 0 is white and the rest are greys 0..255. White equals grey 255, so the page has exactly
    // 256 colours.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) page.setPixel(x, y, y == 0 ? qRgb(255, 255, 255) : qRgb(x, x, x));
    }
    // The few and page pictures must come back exactly (mean 0). The many picture may be off by at
    // most 8 per component on average.
    const Case cases[] = {{"few.gif", few, 0.0}, {"page.gif", page, 0.0}, {"many.gif", many, 8.0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(SavePictureAs(CapturedBmpFromImage(c.picture), kPictureGif, PathOf(c.file)))
            << c.file;
        const QImage back = QImage(PathOf(c.file));
        ASSERT_EQ(back.size(), c.picture.size()) << c.file;
        // colorCount is the size of the palette read from the GIF, so this checks the file holds
        // at most 256 colours.
        EXPECT_LE(back.colorCount(), 256) << c.file;
        EXPECT_LE(MeanComponentDifference(c.picture, back.convertToFormat(QImage::Format_RGB32)),
                  c.mean_difference)
            << c.file;
    }
}

TEST_F(SavePictureAsTest, FailuresWriteNothingAndKeepAnExistingFile) {
    ASSERT_TRUE(dir_.isValid());
    // A file with known contents at the target name. Every failing call below must leave "earlier"
    // in it.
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
    // The undecodable case starts with "BM" yet is not a picture. Formats 0 and 6 are expected to
    // be refused even with good bytes.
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
    // A missing parent folder must make the call fail without creating the folder.
    EXPECT_FALSE(SavePictureAs(bmp_, kPicturePng, PathOf("missing/folder/a.png")));
    // Only kept.jpg may remain, so no failing call left any other file behind in the directory.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.jpg")});
}

// A link another user put at the picture's name: his file stays as it was.
TEST_F(SavePictureAsTest, APictureIsNotWrittenThroughAnotherUsersLink) {
    ASSERT_TRUE(dir_.isValid());
    const QByteArray victim = QFile::encodeName(PathOf("theirs.txt"));
    const QByteArray link = QFile::encodeName(PathOf("a.png"));
    {
        QFile file(PathOf("theirs.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs");
    }
    // a.png becomes a symlink pointing at theirs.txt.
    ASSERT_EQ(::symlink(victim.constData(), link.constData()), 0);
    // Giving the link a foreign owner needs root, so the test is skipped when lchown fails.
    if (::lchown(link.constData(), 54321, 54321) != 0) GTEST_SKIP() << "lchown needs root";
    EXPECT_FALSE(SavePictureAs(bmp_, kPicturePng, PathOf("a.png")));
    QFile file(PathOf("theirs.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("theirs"));
    // The link itself is neither replaced nor removed.
    EXPECT_TRUE(QFileInfo(PathOf("a.png")).isSymLink());
}

// The input may be PNG bytes rather than BMP. The round trip PNG to BMP is lossless, so the result
// must equal area_.
TEST_F(SavePictureAsTest, PicturesQtCanReadAreConvertedToo) {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(SavePictureAs(bmp_, kPicturePng, PathOf("a.png")));
    QFile png(PathOf("a.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray bytes = png.readAll();
    // QByteArray::size() is signed, so it is cast to the unsigned length that string_view takes.
    ASSERT_TRUE(SavePictureAs(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                              kPictureBmp, PathOf("b.bmp")));
    EXPECT_EQ(QImage(PathOf("b.bmp")).convertToFormat(QImage::Format_RGB32), area_);
}

}  // namespace
}  // namespace qbforge
