/*
 * Draws the capture tool's pictures with QPainter at run time. One arrow outline is filled with a
 * gradient for the tool's pointer, or plain white for the pointer drawn into the frozen screen.
 * The hint panel's background is drawn with its heading band.
 */
#include "ui/screen_capture_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace qbforge {

namespace {

constexpr int kPointerSide = 32;
constexpr int kPanelPictureWidth = 174;
constexpr int kPanelPictureHeight = 147;

// The points sit on half pixels, so the 1-pixel antialiased outline falls on pixel centres and
// stays sharp.
QPainterPath ArrowOutline() {
    // Tip at the top-left pixel, so the hot spot is (0, 0).
    const QPolygonF arrow({{0.5, 0.5}, {0.5, 22}, {6, 17}, {10.5, 27}, {14, 25.5},
                           {9.5, 16}, {16.5, 16}, {0.5, 0.5}});
    QPainterPath path;
    path.addPolygon(arrow);
    return path;
}

QImage DrawArrow(const QBrush& fill) {
    // Transparent outside the outline, so only the arrow covers what lies beneath it.
    QImage image(kPointerSide, kPointerSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill);
    p.drawPath(ArrowOutline());
    return image;
}

}  // namespace

QCursor CaptureOwnPointer() {
    // The gradient runs diagonally from the tip to about the arrow's far corner, near (16, 27).
    QLinearGradient colours(0, 0, 16, 27);
    colours.setColorAt(0.0, QColor(255, 80, 40));
    colours.setColorAt(0.35, QColor(255, 210, 0));
    colours.setColorAt(0.7, QColor(40, 200, 90));
    colours.setColorAt(1.0, QColor(40, 120, 255));
    return QCursor(QPixmap::fromImage(DrawArrow(colours)), 0, 0);
}

QImage PlainArrowPicture() { return DrawArrow(Qt::white); }

QImage HintPanelBackground() {
    QImage image(kPanelPictureWidth, kPanelPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient body(0, 0, 0, kPanelPictureHeight);
    body.setColorAt(0.0, QColor(30, 80, 170));
    body.setColorAt(1.0, QColor(15, 45, 110));
    p.fillRect(image.rect(), body);
    // Dark band 22 pixels high behind the heading drawn below.
    p.fillRect(QRect(0, 0, kPanelPictureWidth, 22), QColor(10, 35, 95));
    p.setPen(QColor(120, 170, 240));
    p.drawRect(0, 0, kPanelPictureWidth - 3, kPanelPictureHeight - 2);
    QFont heading;
    heading.setPixelSize(13);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(Qt::white);
    p.drawText(QRect(6, 0, kPanelPictureWidth - 12, 22), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("屏幕截图"));
    return image;
}

}  // namespace qbforge
