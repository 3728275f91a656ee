/*
 * Draws a framed group with a coloured caption over its top frame line and keeps child controls
 * from covering the caption. When a child is added, an event filter is installed on it. Child
 * moves, resizes, shows and hides, child polish and removal, font changes, the group's own resize
 * and caption changes all recompute a mask on each direct child that cuts away the rows lying in
 * the caption band. The paint pass draws the frame from half the font height down, blanks the
 * caption's rectangle and draws the text clipped to the band.
 */
#include "ui/caption_group.h"

#include <QChildEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace examdesk {
namespace {
constexpr int kCaptionLeft = 8;
constexpr int kCaptionPadding = 2;
}  // namespace

CaptionGroup::CaptionGroup(QWidget* parent) : QWidget(parent) {}

void CaptionGroup::SetCaption(const QString& caption) {
    caption_ = caption;
    KeepControlsOffCaption();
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

QRect CaptionGroup::CaptionRect() const {
    if (caption_.isEmpty()) return {};
    const QFontMetrics metrics(font());
    // The text is cut to the space the group has. In a group 100 pixels wide, a caption 120 pixels
    // wide gets min(120, 100-8-4) = 88 pixels, which makes a rectangle 92 wide starting at x 8.
    const int text_width = std::min(metrics.horizontalAdvance(caption_),
                                    width() - kCaptionLeft - 2 * kCaptionPadding);
    return {kCaptionLeft, 0, text_width + 2 * kCaptionPadding, metrics.height()};
}

int CaptionGroup::CaptionBaseline() const {
    // The caption keeps its whole glyphs even where a designed control
    // reaches into its last rows (a button stands at row 11 under a 12-pixel
    // caption): the control gives way under the caption instead
    // (KeepControlOffCaption).
    return QFontMetrics(font()).ascent();
}

QRect CaptionGroup::CaptionBand() const {
    const QRect caption = CaptionRect();
    if (caption.isEmpty()) return {};
    // A Song face's glyphs reach one row below the baseline, more where the
    // face says so.
    const int bottom = CaptionBaseline() + std::max(1, QFontMetrics(font()).descent());
    // With an ascent of 10 and a descent of 2 the bottom is row 12, so the band is at least 13
    // rows tall even when the font's height is smaller.
    return {caption.left(), 0, caption.width(), std::max(caption.height(), bottom + 1)};
}

void CaptionGroup::KeepControlOffCaption(QWidget* control) const {
    const QRect band = CaptionBand();
    if (!band.isEmpty() && control->geometry().intersects(band)) {
        // The band is moved into the control's own coordinates and cut out of its full rectangle,
        // so only the overlapping rows are hidden.
        control->setMask(QRegion(control->rect()) - QRegion(band.translated(-control->pos())));
    } else if (!control->mask().isEmpty()) {
        control->clearMask();
    }
}

void CaptionGroup::KeepControlsOffCaption() {
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        KeepControlOffCaption(child);
    }
}

bool CaptionGroup::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                child->installEventFilter(this);
            }
            break;
        case QEvent::ChildPolished:
        case QEvent::ChildRemoved:
        case QEvent::FontChange:
            KeepControlsOffCaption();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

bool CaptionGroup::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A widget moved to another parent still has this filter installed. The parent check makes its
    // events be ignored.
    if (watched->parent() == this &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
         type == QEvent::Hide)) {
        // A control that moved or changed size may reach into the caption.
        KeepControlsOffCaption();
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void CaptionGroup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    KeepControlsOffCaption();
}

void CaptionGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    const QFontMetrics metrics(font());
    // The frame starts halfway down the caption's line height, so the caption sits across its top
    // edge.
    const int line = metrics.height() / 2;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(QRect(0, line, width() - 1, height() - line - 1));
    const QRect caption_rect = CaptionRect();
    if (caption_rect.isEmpty()) return;
    // Filling the caption rectangle with the background breaks the frame line behind the text.
    painter.fillRect(caption_rect, background_);
    painter.setPen(caption_colour_);
    painter.setClipRect(CaptionBand());
    painter.drawText(QPoint(caption_rect.left() + kCaptionPadding, CaptionBaseline()), caption_);
}

}  // namespace examdesk
