#include "platform/box_owner.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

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

}  // namespace

void SetMainWindow(QWidget* window) { MainWindow() = window; }

QWidget* BoxOwner() { return OwnerFor(nullptr); }

void GiveBoxOwner(QWidget& box) {
    QWidget* owner = OwnerFor(&box);
    if (owner == nullptr) return;
    // The native window must exist before it can be told whose it is.
    box.winId();
    owner->winId();
    if (QWindow* handle = box.windowHandle()) handle->setTransientParent(owner->windowHandle());
}

}  // namespace platform
