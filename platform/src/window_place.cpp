#include "platform/window_place.h"

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {
namespace {

class PlaceWatch : public QObject {
public:
    explicit PlaceWatch(QWidget& window) : QObject(&window), window_(&window) {
        window.installEventFilter(this);
        Remember();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::Move:
                Remember();
                break;
            case QEvent::Show:
                // Before the native window is mapped: a position asked for
                // now is one the window manager keeps.
                Restore();
                break;
            case QEvent::WinIdChange:
                QTimer::singleShot(0, this, [this] { Restore(); });
                break;
            default:
                break;
        }
        return false;
    }

private:
    void Remember() {
        // Only a place the window really stood at while shown (a move while
        // shown is the window manager placing it, or the student moving it),
        // not a minimised window's.
        if (!window_->isVisible() || window_->isMinimized()) return;
        place_ = window_->pos();
        known_ = true;
    }

    void Restore() {
        if (!known_ || window_->isMinimized()) return;
        // Also marks the position as asked for, so that the window manager
        // does not choose another one.
        window_->move(place_);
    }

    QPointer<QWidget> window_;
    QPoint place_;
    bool known_ = false;
};

}  // namespace

void KeepWindowPlace(QWidget& window) { new PlaceWatch(window); }

}  // namespace platform
