#pragma once
// The timers of the exam windows: the countdown, the clocks, the start of a
// network paper and the pause after typing. In the program they fire when
// their interval has passed. A test that drives them by hand holds them
// (HeldWindowTimers): a held timer keeps its interval and its running state,
// so the windows go on as with a running timer, but it fires only when the
// test fires it. No window test then depends on how much real time passes
// while it runs.
//
// Window thread only.

#include <QTimer>

namespace examdesk {

class WindowTimer : public QTimer {
    Q_OBJECT
public:
    explicit WindowTimer(QObject* parent = nullptr);

    // One tick now, as the timer gives it when its interval has passed (a
    // single-shot timer stops). false when the timer is not running.
    bool Fire();
    // The same for a window's timer handed out as a QTimer; false for a
    // timer of another kind.
    static bool Fire(QTimer* timer);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool firing_by_hand_ = false;
};

// While one exists, no WindowTimer fires by itself. Scopes may nest.
class HeldWindowTimers {
public:
    HeldWindowTimers();
    ~HeldWindowTimers();
    HeldWindowTimers(const HeldWindowTimers&) = delete;
    HeldWindowTimers& operator=(const HeldWindowTimers&) = delete;
};

}  // namespace examdesk
