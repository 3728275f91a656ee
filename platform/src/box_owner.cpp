#include "platform/box_owner.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QGuiApplication>
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#endif

namespace platform {
namespace {

QPointer<QWidget>& MainWindow() {
    static QPointer<QWidget> main_window;
    return main_window;
}

bool CanOwn(const QWidget* window, const QWidget* box) {
    return window != nullptr && window != box && window->isWindow() && window->isVisible() &&
           !window->isMinimized() && window->windowType() != Qt::Popup &&
           window->windowType() != Qt::ToolTip && window->windowType() != Qt::SplashScreen &&
           window->windowType() != Qt::Desktop;
}

QWidget* OwnerFor(const QWidget* box) {
    QWidget* active = QApplication::activeWindow();
    if (CanOwn(active, box)) return active;
    QWidget* main_window = MainWindow().data();
    if (CanOwn(main_window, box)) return main_window;
    QWidget* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!CanOwn(window, box)) continue;
        if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return window;
        if (shown == nullptr) shown = window;
    }
    return shown;
}

// The window manager learns whose a window is when the window is shown; an
// owner that gets a new native window while its box is shown leaves the box
// pointing at a window that is gone, so on X11 the box is told again.
void TellWindowManager(QWindow& box, QWindow& owner) {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    const xcb_window_t owner_id = xcb_window_t(owner.winId());
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(box.winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner_id);
    xcb_flush(x11->connection());
#else
    (void)box;
    (void)owner;
#endif
}

void Bind(QWidget& box, QWidget& owner) {
    // The native windows must exist before they can be told whose they are.
    box.winId();
    owner.winId();
    QWindow* box_handle = box.windowHandle();
    QWindow* owner_handle = owner.windowHandle();
    if (box_handle == nullptr || owner_handle == nullptr) return;
    box_handle->setTransientParent(owner_handle);
    if (box.isVisible()) TellWindowManager(*box_handle, *owner_handle);
}

// A window that starts showing a browser, or whose window flags change, gets
// a new native window; the box it owns must follow it, or it stays behind the
// new window while it keeps the whole program waiting for an answer.
class OwnerWatch : public QObject {
public:
    OwnerWatch(QWidget& box, QWidget& owner) : QObject(&box), box_(&box), owner_(&owner) {
        owner.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && event->type() == QEvent::WinIdChange) {
            // After the owner's new window is shown, not while it is made.
            QTimer::singleShot(0, this, [this] { Rebind(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Rebind() {
        if (box_ == nullptr || owner_ == nullptr || !box_->isVisible() || !owner_->isVisible()) {
            return;
        }
        Bind(*box_, *owner_);
        box_->raise();
        box_->activateWindow();
    }

    QPointer<QWidget> box_;
    QPointer<QWidget> owner_;
};

}  // namespace

void SetMainWindow(QWidget* window) { MainWindow() = window; }

QWidget* BoxOwner() { return OwnerFor(nullptr); }

void GiveBoxOwner(QWidget& box) {
    QWidget* owner = OwnerFor(&box);
    if (owner == nullptr) return;
    Bind(box, *owner);
    new OwnerWatch(box, *owner);
}

}  // namespace platform
