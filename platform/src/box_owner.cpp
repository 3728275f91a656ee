#include "platform/box_owner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

// A window shown a moment ago may not have been placed by the window manager
// yet: its geometry is where it stood before, not where it will stand.
void WaitUntilPlaced(QWidget& owner) {
    QWindow* handle = owner.windowHandle();
    if (handle == nullptr || handle->isExposed()) return;
    constexpr int kPlacingLimitMs = 1000;
    QElapsedTimer clock;
    clock.start();
    const QPointer<QWidget> alive(&owner);
    while (alive && alive->isVisible() && alive->windowHandle() != nullptr &&
           !alive->windowHandle()->isExposed() && clock.elapsed() < kPlacingLimitMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

QWidget* OwnerOf(const QWidget& box);

// A window that starts showing a browser, or whose window flags change, gets
// a new native window; the box it owns must follow it, or it stays behind the
// new window while it keeps the whole program waiting for an answer.
class OwnerWatch : public QObject {
public:
    OwnerWatch(QWidget& box, QWidget& owner) : QObject(&box), box_(&box), owner_(&owner) {
        setObjectName(kWatchName);
        owner.installEventFilter(this);
        box.installEventFilter(this);
    }

    static constexpr const char* kWatchName = "box_owner_watch";
    QWidget* owner() const { return owner_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::Show) {
            CentreOnOwner(*box_);
        } else if (watched == owner_ && event->type() == QEvent::WinIdChange) {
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

QWidget* OwnerOf(const QWidget& box) {
    const auto* watch = box.findChild<OwnerWatch*>(OwnerWatch::kWatchName, Qt::FindDirectChildrenOnly);
    return watch != nullptr ? watch->owner() : nullptr;
}

}  // namespace

void SetMainWindow(QWidget* window) { MainWindow() = window; }

void CentreOnOwner(QWidget& box) {
    QWidget* owner = OwnerOf(box);
    if (owner == nullptr || !owner->isVisible()) return;
    const QRect owner_frame = owner->frameGeometry();
    // A box not yet mapped has no frame yet: it will get one like its
    // owner's, and Qt places its client area where it is moved to.
    const auto margins = [](const QWidget& w) {
        const QRect frame = w.frameGeometry();
        const QRect client = w.geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    };
    const QMargins known = margins(box);
    const QMargins frame_margins = known.isNull() ? margins(*owner) : known;
    const QSize box_frame = box.size().grownBy(frame_margins);
    QPoint top_left = owner_frame.center() - QPoint(box_frame.width() / 2, box_frame.height() / 2);
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        top_left.setX(std::clamp(top_left.x(), area.left(),
                                 std::max(area.left(), area.right() + 1 - box_frame.width())));
        top_left.setY(std::clamp(top_left.y(), area.top(),
                                 std::max(area.top(), area.bottom() + 1 - box_frame.height())));
    }
    if (known.isNull()) top_left += QPoint(frame_margins.left(), frame_margins.top());
    if (box.pos() != top_left) box.move(top_left);
}

QWidget* BoxOwner() { return OwnerFor(nullptr); }

void GiveBoxOwner(QWidget& box) {
    QWidget* owner = OwnerFor(&box);
    if (owner == nullptr) return;
    WaitUntilPlaced(*owner);
    owner = OwnerFor(&box);  // it may have gone meanwhile
    if (owner == nullptr) return;
    Bind(box, *owner);
    new OwnerWatch(box, *owner);
}

}  // namespace platform
