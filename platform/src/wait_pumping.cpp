#include "platform/wait_pumping.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The fallback when no timer can be made: short sleeps with the pending
// events handled in between, so the wait ends on time without burning a core.
void WaitWithoutTimer(std::chrono::milliseconds duration) {
    constexpr std::chrono::milliseconds kSlice{10};
    const Clock::time_point deadline = Clock::now() + duration;
    for (;;) {
        ProcessPendingMessages();
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return;
        std::this_thread::sleep_for(std::min<Clock::duration>(kSlice, deadline - now));
    }
}

}  // namespace

void ProcessPendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void WaitPumping(std::int64_t microseconds) {
    if (microseconds <= 0) {
        ProcessPendingMessages();
        return;
    }
    const std::int64_t ms = std::min<std::int64_t>((microseconds + 999) / 1000, INT_MAX);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // A thread without an event dispatcher cannot run a timer (nor the loop).
    if (QAbstractEventDispatcher::instance() != nullptr) timer.start(static_cast<int>(ms));
    if (timer.timerId() <= 0) {
        WaitWithoutTimer(std::chrono::milliseconds(ms));
        return;
    }
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace platform
