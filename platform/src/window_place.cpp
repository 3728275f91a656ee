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
        correcting_.setSingleShot(true);
        correcting_.setInterval(kCorrectingMs);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::Move:
                if (correcting_.isActive()) {
                    // The window manager placed the window anew: back it goes.
                    if (known_ && window_->pos() != place_) window_->move(place_);
                } else {
                    Remember();
                }
                break;
            case QEvent::Show:
            case QEvent::WinIdChange:
                // Asked for before the native window is mapped, the position
                // is one the window manager may keep; where it places the
                // window anyway, the window is moved back.
                Restore();
                break;
            default:
                break;
        }
        return false;
    }

private:
    // How long after a window is shown or renewed the window manager may
    // still be placing it.
    static constexpr int kCorrectingMs = 1000;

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
        correcting_.start();
        // Also marks the position as asked for, so that the window manager
        // is told where the window belongs.
        window_->move(place_);
    }

    QPointer<QWidget> window_;
    QPoint place_;
    bool known_ = false;
    QTimer correcting_;
};

}  // namespace

void KeepWindowPlace(QWidget& window) { new PlaceWatch(window); }

}  // namespace platform
