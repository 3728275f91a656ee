// 宋体 and 黑体 stand in with faces installed by scripts/install-deps, and the
// windows' text gets the metrics the windows were designed with.
#include "platform/designed_fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(DesignedFonts, SongStandsInWithTheDesignedMetricsAndIsEveryWindowsFont) {
    InstallDesignedFonts();
    const QFont song = SongFont();
    const QString face = QFontInfo(song).family();
    EXPECT_TRUE(SongFaces().contains(face)) << face.toStdString();
    const QFontMetrics metrics(song);
    // Two rows of a hint need 24 pixels, a 19-digit number 114.
    EXPECT_EQ(metrics.lineSpacing(), kDesignedFontPixels);
    EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8("截")), 12);
    EXPECT_EQ(metrics.horizontalAdvance("0123456789"), 60);
    EXPECT_EQ(QApplication::font().family(), song.family());
    EXPECT_EQ(QApplication::font().pixelSize(), kDesignedFontPixels);
}

TEST(DesignedFonts, HeiStandsInAtTheGivenPixelSize) {
    InstallDesignedFonts();
    const QFont hei = HeiFont(20);
    const QString face = QFontInfo(hei).family();
    EXPECT_TRUE(HeiFaces().contains(face)) << face.toStdString();
    EXPECT_EQ(QFontInfo(hei).pixelSize(), 20);
}

}  // namespace
}  // namespace platform
