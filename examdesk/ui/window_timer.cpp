#include "ui/window_timer.h"

#include <QPointer>
#include <QTimerEvent>

namespace examdesk {
namespace {

int held_scopes = 0;

}  // namespace

WindowTimer::WindowTimer(QObject* parent) : QTimer(parent) {}

bool WindowTimer::Fire() {
    if (!isActive()) return false;
    // The timer's own event, so that it does what it does on its interval
    // (a single-shot timer stops before it signals).
    QTimerEvent tick(timerId());
    // What the tick runs may end the window, and the timer with it.
    const QPointer<WindowTimer> alive(this);
    firing_by_hand_ = true;
    timerEvent(&tick);
    if (alive) firing_by_hand_ = false;
    return true;
}

bool WindowTimer::Fire(QTimer* timer) {
    auto* window_timer = qobject_cast<WindowTimer*>(timer);
    return window_timer != nullptr && window_timer->Fire();
}

void WindowTimer::timerEvent(QTimerEvent* event) {
    if (held_scopes > 0 && !firing_by_hand_) return;
    QTimer::timerEvent(event);
}

HeldWindowTimers::HeldWindowTimers() { ++held_scopes; }

HeldWindowTimers::~HeldWindowTimers() { --held_scopes; }

}  // namespace examdesk
