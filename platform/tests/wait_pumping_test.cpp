#include "platform/wait_pumping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

namespace platform {
namespace {

constexpr qint64 kMs = 1000000;  // nanoseconds

TEST(WaitPumping, QueuedEventsAndTimersRunDuringTheWaitWhichEndsOnTime) {
    QElapsedTimer clock;
    clock.start();
    qint64 queued_at = -1;
    qint64 timer_at = -1;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { queued_at = clock.nsecsElapsed(); },
        Qt::QueuedConnection);
    QTimer::singleShot(30, [&] { timer_at = clock.nsecsElapsed(); });
    WaitPumping(150000);
    const qint64 waited = clock.nsecsElapsed();

    EXPECT_GE(queued_at, 0);
    EXPECT_GE(timer_at, 0);
    EXPECT_LT(timer_at, waited);
    EXPECT_GE(waited, 149 * kMs);
}

TEST(WaitPumping, NestedWaitsEachEndOnTheirOwnTimer) {
    QElapsedTimer clock;
    clock.start();
    qint64 inner_done = -1;
    QTimer::singleShot(10, [&] {
        WaitPumping(200000);
        inner_done = clock.nsecsElapsed();
    });
    WaitPumping(50000);
    const qint64 outer_done = clock.nsecsElapsed();
    // The outer wait cannot return inside the handler; it returns right after.
    EXPECT_GE(inner_done, 209 * kMs);
    EXPECT_GE(outer_done, inner_done);

    clock.restart();
    QTimer::singleShot(10, [&] {
        WaitPumping(30000);
        inner_done = clock.nsecsElapsed();
    });
    // The outer wait is long enough that no busy machine can delay the inner
    // one past it.
    WaitPumping(1000000);
    EXPECT_GE(inner_done, 39 * kMs);
    EXPECT_LT(inner_done, 999 * kMs);
    EXPECT_GE(clock.nsecsElapsed(), 999 * kMs);
}

TEST(WaitPumping, WithoutATimerTheWaitStillEndsAndDoesNotSpin) {
    // A thread that Qt did not start has no event dispatcher, so no timer.
    qint64 waited = 0;
    double cpu_ms = 0;
    std::thread worker([&] {
        timespec cpu0{};
        timespec cpu1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
        QElapsedTimer clock;
        clock.start();
        WaitPumping(200000);
        waited = clock.nsecsElapsed();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        cpu_ms = (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
    });
    worker.join();
    EXPECT_GE(waited, 199 * kMs);
    EXPECT_LT(cpu_ms, 100.0);
}

TEST(WaitPumping, ZeroOnlyHandlesWhatIsPending) {
    bool ran = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    WaitPumping(0);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace platform
