/*
 * Shows a frozen screen picture full-screen and turns each mouse, key and close event into a call
 * on the CaptureSelection state_. Apply then carries out the CaptureEffects that come back, in a
 * fixed order: mouse grab or release, copy of the taken area, repaints, hint panel update, pointer
 * shape, close. paintEvent draws only from frozen_ and state_, so what is shown follows the state.
 * A timer slides the hint panel down once after the first show, and the panel is pushed aside
 * whenever the pointer moves over it.
 */
#include "ui/screen_capture_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/designed_fonts.h"
#include "capture/screen_capture_hint_layout.h"
#include "ui/screen_capture_hint_panel.h"
#include "capture/screen_capture_label.h"
#include "ui/screen_capture_pictures.h"

namespace qbforge {

namespace {

QColor ToQColor(std::uint32_t colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// CaptureRect corners are inclusive, as QRect's two-point constructor takes them: left 2, top 3,
// right 5, bottom 7 gives a rectangle 4 wide and 5 high.
QRect ToQRect(const CaptureRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

// Draws a one-pixel outline exactly on the border pixels of an inclusive
// rectangle, without the pen's half-pixel rules.
void FrameRect(QPainter& p, const QRect& r, const QColor& colour) {
    // QRect's right() and bottom() are inclusive, so a rectangle at 10,10 that is 10 wide and 5
    // high gets its bottom row at y 14 and its right column at x 19, inside the area ToQRect gave.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

// Regions 1 to 8 map in pairs to resize pointers, and any other region gets the move pointer;
// ShowPointer handles kRegionNone before this is reached.
Qt::CursorShape RegionPointer(int region) {
    switch (region) {
        case 1: case 8: return Qt::SizeFDiagCursor;
        case 3: case 6: return Qt::SizeBDiagCursor;
        case 2: case 7: return Qt::SizeVerCursor;
        case 4: case 5: return Qt::SizeHorCursor;
        default: return Qt::SizeAllCursor;
    }
}

// Keys not listed become kOther and are still passed to the state; Return and Enter are both taken
// as kEnter.
CaptureKey ToCaptureKey(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Escape: return CaptureKey::kEscape;
        case Qt::Key_Left: return CaptureKey::kLeft;
        case Qt::Key_Up: return CaptureKey::kUp;
        case Qt::Key_Right: return CaptureKey::kRight;
        case Qt::Key_Down: return CaptureKey::kDown;
        case Qt::Key_Delete: return CaptureKey::kDelete;
        case Qt::Key_Return:
        case Qt::Key_Enter: return CaptureKey::kEnter;
        default: return CaptureKey::kOther;
    }
}

}  // namespace

// frozen_ is declared before state_, so it is converted before state_ is sized from its width and
// height; reordering those members would size the state from an image not yet set.
ScreenCaptureWindow::ScreenCaptureWindow(QImage frozen, const CaptureOptions& options,
                                         QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      frozen_(std::move(frozen).convertToFormat(QImage::Format_RGB32)),
      options_(options),
      state_(frozen_.width(), frozen_.height()),
      panel_(new CaptureHintPanel(this)) {
    setObjectName(QStringLiteral("窗口_截图"));
    setModal(true);
    // Every paint draws the whole frozen picture first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events arrive with no button held, which the hover pointer and the panel stepping aside
    // depend on.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(frozen_.size());
    setFixedSize(frozen_.size());
    panel_->move(kHintPanelLeft, kSlideStartTop);
    // shown_region_ starts at -1, so this first call sets the pointer for the starting region.
    ShowPointer();

    slide_timer_.setInterval(kSlideIntervalMs);
    connect(&slide_timer_, &QTimer::timeout, this, &ScreenCaptureWindow::SlideStep);
}

void ScreenCaptureWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
    setFocus();
    // The slide runs once per window and does not start again if the window is hidden and shown.
    if (!slide_started_) {
        slide_started_ = true;
        slide_timer_.start();
    }
}

void ScreenCaptureWindow::SlideStep() {
    panel_->move(panel_->x(), panel_->y() + kSlideStep);
    // After kSlideSteps ticks the panel has moved kSlideSteps times kSlideStep down from
    // kSlideStartTop and stays there.
    if (++slide_steps_done_ >= kSlideSteps) slide_timer_.stop();
}

void ScreenCaptureWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, frozen_);
    if (!state_.shows_frame()) return;
    PaintSelection(p);
    // The position label is shown only during a drag, and is left out while the pointer is on the
    // panel.
    if (state_.dragging() && !PointerOverPanel()) PaintPositionLabel(p);
}

void ScreenCaptureWindow::PaintSelection(QPainter& p) const {
    const QColor colour = ToQColor(options_.frame_colour);
    // Normalised so the frame and handles draw the same whichever way the drag went; the label
    // below is given the selection unnormalised.
    const CaptureRect selection = Normalised(state_.selection());
    FrameRect(p, ToQRect(selection), colour);
    for (const CaptureRect& handle : HandleRects(selection)) p.fillRect(ToQRect(handle), colour);
}

void ScreenCaptureWindow::PaintPositionLabel(QPainter& p) const {
    const PositionLabel label = MakePositionLabel(state_.selection(), state_.pointer_x(),
                                                  state_.pointer_y(), frozen_.width());
    p.setFont(platform::SongFont(kLabelLineHeight));
    p.setPen(ToQColor(options_.label_text_colour));
    for (int i = 0; i < kLabelLineCount; ++i) {
        const std::string& line = label.lines[std::size_t(i)];
        // Each line gets a box 200 pixels wide; TextDontClip lets a longer line run past it.
        p.drawText(QRect(label.x, label.y + i * kLabelLineHeight, 200, kLabelLineHeight),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                   QString::fromUtf8(line.data(), qsizetype(line.size())));
    }
    FrameRect(p, ToQRect(label.frame), ToQColor(options_.label_frame_colour));
}

bool ScreenCaptureWindow::PointerOverPanel() const {
    return panel_->geometry().contains(state_.pointer_x(), state_.pointer_y());
}

void ScreenCaptureWindow::Apply(const CaptureEffects& effects) {
    // The order matters: taken_ is copied before done() ends exec(), so the caller can read the
    // picture, and the pointer is set only after the state has changed.
    if (effects.capture_mouse) grabMouse();
    // releaseMouse is called only when this window holds the grab.
    if (effects.release_mouse && mouseGrabber() == this) releaseMouse();
    if (effects.take) {
        const CaptureRect& area = *effects.take;
        taken_ = frozen_.copy(ToQRect(area));
    }
    if (effects.repaint_window) update();
    if (effects.repaint_panel) {
        const int x = state_.pointer_x();
        const int y = state_.pointer_y();
        // Positions outside the frozen picture, which can come while the mouse is grabbed, show
        // black on the panel.
        const QColor pixel = frozen_.valid(x, y) ? QColor(frozen_.pixel(x, y)) : QColor(Qt::black);
        panel_->ShowState(state_.hint_state(), pixel);
    }
    ShowPointer();
    // done() ends exec() with Accepted only when the state records a taken picture.
    if (effects.close_window) done(state_.picture_taken() ? Accepted : Rejected);
}

void ScreenCaptureWindow::ShowPointer() {
    const int region = state_.pointer_region();
    if (region == shown_region_) return;
    shown_region_ = region;
    if (region == kRegionNone) {
        setCursor(CaptureOwnPointer());
    } else {
        setCursor(RegionPointer(region));
    }
}

void ScreenCaptureWindow::MovePanelAsideIfUnderPointer() {
    // Only the horizontal position changes; PanelLeftAside picks it from the pointer and the
    // picture width.
    if (!PointerOverPanel()) return;
    panel_->move(PanelLeftAside(state_.pointer_x(), frozen_.width()), panel_->y());
}

void ScreenCaptureWindow::mousePressEvent(QMouseEvent* event) {
    // Right presses are ignored; the right button acts on release.
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    Apply(state_.LeftButtonDown(at.x(), at.y()));
}

void ScreenCaptureWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Apply(state_.MouseMove(at.x(), at.y()));
    // Runs after Apply, so the check uses the pointer position the state has just recorded.
    MovePanelAsideIfUnderPointer();
}

void ScreenCaptureWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        Apply(state_.LeftButtonUp(at.x(), at.y()));
    } else if (event->button() == Qt::RightButton) {
        Apply(state_.RightButtonUp());
    }
}

void ScreenCaptureWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    // Replaces the second press: a double click never starts a new drag.
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    Apply(state_.DoubleClick(at.x(), at.y()));
}

// QDialog::keyPressEvent is not called, so Escape does not reject the dialog and Enter presses no
// default button; both keys go to the state.
void ScreenCaptureWindow::keyPressEvent(QKeyEvent* event) {
    // Any of Shift, Control or Alt counts, and which one was held is not passed on.
    const bool modifier_held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    Apply(state_.KeyDown(ToCaptureKey(event->key()), modifier_held));
}

void ScreenCaptureWindow::closeEvent(QCloseEvent* event) {
    CaptureEffects effects;
    // When the state allows the close, QDialog's own close handling runs; otherwise the close is
    // refused and the effects the state returned are still carried out.
    if (state_.CloseRequest(&effects)) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    Apply(effects);
}

}  // namespace qbforge
