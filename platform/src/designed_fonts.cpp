#include "platform/designed_fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace platform {
namespace {

const QString kSong = QString::fromUtf8("宋体");
const QString kHei = QString::fromUtf8("黑体");

QFont FontAt(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// Rows of item views one line high, as the style makes them, lose what the
// face draws below its line. The row grows by that room above and below, so
// that its text, centred, keeps the whole of it.
class RoomBelowLineStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_ItemViewItem && option != nullptr) {
            const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            result.rheight() +=
                2 * GlyphRoomBelowLine(item != nullptr ? QFontMetrics(item->font) : option->fontMetrics);
        }
        return result;
    }
};

}  // namespace

int GlyphRoomBelowLine(const QFont& font) { return GlyphRoomBelowLine(QFontMetrics(font)); }

int GlyphRoomBelowLine(const QFontMetrics& metrics) {
    int lowest = 0;  // rows below the baseline that a glyph covers
    for (const QChar c : QStringLiteral("_gjpqy|,;")) {
        lowest = std::max(lowest, metrics.boundingRect(c).bottom() + 1);
    }
    return std::max(0, lowest - metrics.descent());
}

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
    // Without an application object (a test of the installation alone)
    // there is no style to wrap.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
        dynamic_cast<RoomBelowLineStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new RoomBelowLineStyle(QApplication::style()->name()));
    }
}

QFont SongFont(int pixels) { return FontAt(kSong, pixels); }

QFont HeiFont(int pixels) { return FontAt(kHei, pixels); }

}  // namespace platform
