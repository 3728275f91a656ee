/*
 * Shows a fixed-size splash with two turning dot rings and a wait label. Its first show schedules
 * a single handover, which waits while events keep running, calls the work window builder and then
 * closes the splash. closeEvent refuses every close until the handover has set handed_over_.
 */
#include "ui/splash_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "platform/wait_pumping.h"
#include "ui/design_controls.h"
#include "ui/program_texts.h"

namespace qbforge {
namespace {

// An animated picture of the splash: a ring of dots, one of them lit, going
// round while the program starts.
class TurningDots : public QWidget {
public:
    TurningDots(QWidget* parent, const char* name, QRect geometry, QColor color)
        : QWidget(parent), color_(color) {
        Named(this, name, geometry);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // Eight dots and an 80 ms tick: the lit dot goes round once every 640 ms.
            step_ = (step_ + 1) % 8;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = rect().center();
        // In a 64 by 64 picture the ring radius is 32 - 5 = 27, and the 4-pixel dots reach 31,
        // inside the widget.
        const double radius = std::min(width(), height()) / 2.0 - 5;
        for (int i = 0; i < 8; ++i) {
            const double angle = i * 3.14159265358979 / 4;
            QColor dot = color_;
            dot.setAlpha(i == step_ ? 255 : 70);
            painter.setBrush(dot);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(centre + QPointF(radius * std::cos(angle), radius * std::sin(angle)),
                                4, 4);
        }
    }

private:
    QColor color_;
    int step_ = 0;
};

}  // namespace

SplashWindow::SplashWindow(std::function<void()> open_work_window)
    : open_work_window_(std::move(open_work_window)) {
    setObjectName(U8("窗口_启动"));
    setFixedSize(ClientSizeOfDesign(344, 173));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    new TurningDots(this, "图片框2", {20, 36, 64, 64}, QColor(40, 90, 170));
    new TurningDots(this, "图片框1", {254, 36, 64, 64}, QColor(200, 120, 20));
    QLabel* label = MakeLabel(this, "标签1", "请稍候……", {90, 52, 158, 32});
    label->setAlignment(Qt::AlignCenter);
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // started_ keeps a later show from handing over a second time.
    if (started_) return;
    started_ = true;
    // After the show has been handled, as a first activation would come.
    QTimer::singleShot(0, this, &SplashWindow::HandOver);
}

void SplashWindow::HandOver() {
    setWindowTitle(U8(kSplashTitle));
    platform::WaitPumping(100000);
    if (open_work_window_) open_work_window_();
    // Set before close() so that closeEvent accepts; the splash closes even when no builder was
    // given.
    handed_over_ = true;
    close();
}

void SplashWindow::closeEvent(QCloseEvent* event) {
    if (handed_over_) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace qbforge
