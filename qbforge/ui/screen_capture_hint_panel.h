#pragma once
// 图片框1: the small panel over the frozen screen with the colour of the
// pixel under the pointer and the instructions for the tool's state. It lets
// every mouse event through to the capture window, which moves it aside.

#include <QColor>
#include <QImage>
#include <QWidget>

#include "capture/screen_capture_selection.h"

namespace qbforge {

class CaptureHintPanel : public QWidget {
    Q_OBJECT

public:
    explicit CaptureHintPanel(QWidget* parent);

    void ShowState(HintState state, QColor pixel);

    HintState state() const { return state_; }
    QColor pixel() const { return pixel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage background_;
    HintState state_ = HintState::kNeither;
    QColor pixel_ = Qt::black;
};

}  // namespace qbforge
