#pragma once
// 窗口_启动: the splash shown while the work window is built. The user
// cannot close it; once it is first shown it waits 100 ms while events keep
// running, opens the work window and closes itself.

#include <QWidget>

#include <functional>

namespace qbforge {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // `open_work_window` builds and shows the work window.
    explicit SplashWindow(std::function<void()> open_work_window);

    bool HasHandedOver() const { return handed_over_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Asked whether it may close: never, unless it closes itself.
    void closeEvent(QCloseEvent* event) override;

private:
    void HandOver();

    std::function<void()> open_work_window_;
    bool started_ = false;
    bool handed_over_ = false;
};

}  // namespace qbforge
