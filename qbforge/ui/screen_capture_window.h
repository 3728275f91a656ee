#pragma once
// 窗口_截图: the full-screen window of the capture tool. It shows the frozen
// screen it is given, passes every mouse and key event to CaptureSelection
// and carries out what comes back: repaint the frame, handles and position
// label, update the hint panel, change the pointer, copy the taken area out of
// the frozen screen, close.
//
// The taken area comes only from the frozen screen, never from what the
// window shows, so it holds neither the frame nor the label nor the panel.

#include <QDialog>
#include <QImage>
#include <QTimer>

#include "ui/screen_capture_options.h"
#include "capture/screen_capture_selection.h"

namespace qbforge {

class CaptureHintPanel;

class ScreenCaptureWindow : public QDialog {
    Q_OBJECT

public:
    // `frozen` is the screen as it was when the tool was called, one image
    // pixel per window pixel; the window takes its size.
    ScreenCaptureWindow(QImage frozen, const CaptureOptions& options, QWidget* parent = nullptr);

    const CaptureSelection& state() const { return state_; }
    const QImage& frozen_screen() const { return frozen_; }
    // The area taken by a double click or Enter; null while none was taken.
    const QImage& taken_picture() const { return taken_; }
    CaptureHintPanel* hint_panel() const { return panel_; }
    // The region whose pointer is shown (0: the tool's own pointer).
    int shown_pointer_region() const { return shown_region_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Apply(const CaptureEffects& effects);
    void ShowPointer();
    void MovePanelAsideIfUnderPointer();
    bool PointerOverPanel() const;
    void PaintSelection(QPainter& painter) const;
    void PaintPositionLabel(QPainter& painter) const;
    void SlideStep();

    QImage frozen_;
    CaptureOptions options_;
    CaptureSelection state_;
    QImage taken_;
    CaptureHintPanel* panel_;
    QTimer slide_timer_;
    int slide_steps_done_ = 0;
    bool slide_started_ = false;
    int shown_region_ = -1;
};

}  // namespace qbforge
