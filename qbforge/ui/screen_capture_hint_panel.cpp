/*
 * Paints the capture tool's hint panel: first the prepared background picture, then the white text
 * rows that HintPanelLines lays out for the current state and pixel colour.
 */
#include "ui/screen_capture_hint_panel.h"

#include <QPainter>

#include "platform/designed_fonts.h"
#include "capture/screen_capture_hint_layout.h"
#include "ui/screen_capture_pictures.h"

namespace qbforge {

CaptureHintPanel::CaptureHintPanel(QWidget* parent)
    : QWidget(parent), background_(HintPanelBackground()) {
    setObjectName(QStringLiteral("图片框1"));
    setFixedSize(kHintPanelWidth, kHintPanelHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // paintEvent covers the whole panel with the background, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CaptureHintPanel::ShowState(HintState state, QColor pixel) {
    // A repaint is asked for only when the state or the pixel colour changed.
    if (state == state_ && pixel == pixel_) return;
    state_ = state;
    pixel_ = pixel;
    update();
}

void CaptureHintPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, background_);
    // The system's GUI font: 宋体 at 12 pixels, which the rows were laid out for.
    p.setFont(platform::SongFont());
    p.setPen(Qt::white);
    for (const HintLine& line :
         HintPanelLines(state_, pixel_.red(), pixel_.green(), pixel_.blue())) {
        p.drawText(QRect(line.left, line.top, line.width, line.height),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromUtf8(line.text.data(), qsizetype(line.text.size())));
    }
}

}  // namespace qbforge
