#include "platform/designed_fonts.h"

#include <QApplication>

namespace platform {
namespace {

const QString kSong = QString::fromUtf8("宋体");
const QString kHei = QString::fromUtf8("黑体");

QFont FontAt(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

// AR PL UMing (Debian's fonts-arphic-uming) has 宋体's metrics at 12 pixels:
// Latin glyphs of 6 pixels, Chinese ones of 12, and a line exactly 12 high.
// The others are what a machine without it may have.
QStringList SongFaces() {
    return {"AR PL UMing CN", "AR PL UMing TW", "AR PL UMing HK", "Noto Serif CJK SC",
            "WenQuanYi Zen Hei"};
}

QStringList HeiFaces() {
    return {"WenQuanYi Zen Hei", "WenQuanYi Zen Hei Sharp", "Noto Sans CJK SC", "AR PL UMing CN"};
}

void InstallDesignedFonts() {
    QFont::insertSubstitutions(kSong, SongFaces());
    QFont::insertSubstitutions(kHei, HeiFaces());
    QApplication::setFont(SongFont());
}

QFont SongFont(int pixels) { return FontAt(kSong, pixels); }

QFont HeiFont(int pixels) { return FontAt(kHei, pixels); }

}  // namespace platform
