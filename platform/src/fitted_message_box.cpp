#include "fitted_message_box.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>

#include "platform/box_owner.h"
#include "platform/designed_fonts.h"

namespace platform {
namespace {

// The height of the label's text at the label's width. The label's own
// measure never goes below its minimum height, which Fit sets from this.
int TextHeight(const QLabel& label) {
    QLabel measure;
    measure.setFont(label.font());
    measure.setTextFormat(label.textFormat());
    measure.setWordWrap(label.wordWrap());
    measure.setText(label.text());
    return measure.heightForWidth(label.width());
}

}  // namespace

int FittedMessageBox::CaptionWidth(const QString& caption, const QFont& font) {
    // Title bars commonly set their caption in bold.
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(caption) + kCaptionDecorationWidth;
}

void FittedMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    Fit();
    CentreOnOwner(*this);
}

bool FittedMessageBox::event(QEvent* event) {
    // The box measures itself again on every layout request: fit after it.
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible()) Fit();
    return handled;
}

void FittedMessageBox::Fit() {
    if (fitting_) return;
    fitting_ = true;
    const QRect area = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const int max_width = area.width() - 2 * kFrameAllowance;
    const int max_height = area.height() - kFrameAllowance;

    int width = std::min(std::max({this->width(), CaptionWidth(windowTitle(), font()), scrolled_width_}),
                         max_width);
    auto* label = findChild<QLabel*>("qt_msgbox_label");
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const auto natural_height = [&](int for_width) {
        if (grid == nullptr) return this->height();
        return grid->hasHeightForWidth() ? grid->totalHeightForWidth(for_width)
                                         : std::max(this->height(), grid->totalMinimumSize().height());
    };
    if (scroll_ == nullptr && label != nullptr && grid != nullptr && natural_height(width) > max_height) {
        // Too tall for the screen: the text moves into a scrolling area that
        // keeps the box's width and leaves the buttons below it.
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName("box_text_scroll");
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        delete grid->replaceWidget(label, scroll_);
        scroll_->setWidget(label);
        scrolled_width_ = std::min(std::max(width, 500), max_width);
        width = scrolled_width_;
    }
    if (scroll_ != nullptr && label != nullptr) {
        // The box turns wrapping off each time it measures itself. The
        // scrolling area makes the label as high as its wrapped lines only
        // when the label says its height follows its width: without that, a
        // notice of one long paragraph was cut at the box's bottom edge,
        // its last lines (the one saying that text was left out) out of
        // reach.
        label->setWordWrap(true);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
    }
    const int height = scroll_ != nullptr ? max_height : std::min(natural_height(width), max_height);
    if (size() != QSize(width, height)) setFixedSize(width, height);
    if (label != nullptr) {
        // The label would be laid out exactly as high as its lines, and it
        // draws nothing outside them: it gets room for what the face draws
        // below the last one (the underscore of "my_exams"), above it too,
        // for its text is centred. Measured at the width it is laid out
        // with; a new height lays the box out once more.
        layout()->activate();
        const int needed = TextHeight(*label) + 2 * GlyphRoomBelowLine(label->font());
        if (label->minimumHeight() != needed) label->setMinimumHeight(needed);
    }
    fitting_ = false;
}

}  // namespace platform
