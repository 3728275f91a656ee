// The sample library's picture shows what its analysis counts.
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include "demo_library.h"
#include "store/gbk.h"

namespace examdesk {
namespace {

TEST(DemoLibrary, ThePictureShowsTheSquaresItsAnalysisCounts) {
    const std::string bmp = demo::DemoPictureBmp();
    // The string's bytes are wrapped without copying. The decoded QImage keeps its own pixels, so
    // `bmp` only has to live through this call.
    const QImage picture = QImage::fromData(
        QByteArray::fromRawData(bmp.data(), static_cast<qsizetype>(bmp.size())), "BMP");
    ASSERT_FALSE(picture.isNull());

    std::string analysis;
    // The picture question is the one whose content holds the placeholder or an IMG tag. If
    // several match, the last one's analysis is used.
    for (const demo::DemoQuestion& q : demo::DemoQuestions()) {
        if (q.content.find("%PICTURE%") != std::string::npos ||
            q.content.find("<IMG") != std::string::npos) {
            // The analysis is stored as GBK and is converted so the UTF-8 literal below can be
            // found in it.
            analysis = store::GbkToUtf8(q.analysis);
        }
    }
    ASSERT_NE(analysis.find("蓝、绿、橙、紫"), std::string::npos) << analysis;

    // Hue ranges (degrees) of the colours named, left to right.
    const struct {
        const char* name;
        int from, to;
    } squares[] = {{"蓝", 200, 260}, {"绿", 90, 150}, {"橙", 15, 45}, {"紫", 270, 320}};
    for (int i = 0; i < 4; ++i) {
        // The sample points take the squares to be 16 wide, starting at x 4 and 24 apart, and
        // sample each square's middle: i = 2 samples x 60.
        const QColor seen = picture.pixelColor(4 + 24 * i + 8, picture.height() / 2);
        EXPECT_GE(seen.hsvHue(), squares[i].from) << squares[i].name << " " << seen.name().toStdString();
        EXPECT_LE(seen.hsvHue(), squares[i].to) << squares[i].name << " " << seen.name().toStdString();
        // Saturation is checked as well as hue, so a washed-out pixel cannot pass on hue alone.
        EXPECT_GT(seen.hsvSaturation(), 128) << squares[i].name;
    }
    // Between and around the squares: white.
    EXPECT_EQ(picture.pixelColor(2, picture.height() / 2), QColor(Qt::white));
    // x 22 lies in the gap just after the first square, which spans 4 to 19.
    EXPECT_EQ(picture.pixelColor(4 + 16 + 2, picture.height() / 2), QColor(Qt::white));
}

}  // namespace
}  // namespace examdesk
