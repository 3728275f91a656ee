#include "ui/caption_group.h"

#include <QFontMetrics>
#include <QPainter>

namespace examdesk {
namespace {
constexpr int kCaptionLeft = 8;
constexpr int kCaptionPadding = 2;
}  // namespace

CaptionGroup::CaptionGroup(QWidget* parent) : QWidget(parent) {}

void CaptionGroup::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void CaptionGroup::SetCaptionColour(const QColor& colour) {
    caption_colour_ = colour;
    update();
}

void CaptionGroup::SetBackground(const QColor& colour) {
    background_ = colour;
    update();
}

void CaptionGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    const QFontMetrics metrics(font());
    const int line = metrics.height() / 2;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(QRect(0, line, width() - 1, height() - line - 1));
    if (caption_.isEmpty()) return;
    const int text_width = std::min(metrics.horizontalAdvance(caption_),
                                    width() - kCaptionLeft - 2 * kCaptionPadding);
    const QRect caption_rect(kCaptionLeft, 0, text_width + 2 * kCaptionPadding, metrics.height());
    painter.fillRect(caption_rect, background_);
    painter.setPen(caption_colour_);
    painter.drawText(caption_rect.adjusted(kCaptionPadding, 0, -kCaptionPadding, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

}  // namespace examdesk
