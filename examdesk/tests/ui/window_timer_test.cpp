// The windows' timers fire by themselves in the program and only by hand
// while a test holds them.
#include <QCoreApplication>
#include <QTimer>

#include "tests/ui/support/exam_fixture.h"
#include "ui/window_timer.h"

namespace examdesk {
namespace {

using testing::WaitUntil;

// Both window timers are started with a zero interval, and a plain QTimer of 1 ms serves as a
// clock. Once it has fired, zero counts show that the held timers were kept from running, not just
// late.
TEST(WindowTimer, AHeldTimerFiresOnlyByHandAndAsItWouldByItself) {
    const HeldWindowTimers held;
    WindowTimer repeating;
    WindowTimer once;
    once.setSingleShot(true);
    int repeats = 0;
    int onces = 0;
    QObject::connect(&repeating, &QTimer::timeout, [&] { ++repeats; });
    QObject::connect(&once, &QTimer::timeout, [&] { ++onces; });
    repeating.start(0);
    once.start(0);
    // A timer of another kind, due after them, fires: theirs were due first.
    bool later_fired = false;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] { later_fired = true; });
    later.start(1);
    ASSERT_TRUE(WaitUntil([&] { return later_fired; }));
    EXPECT_EQ(repeats, 0);
    EXPECT_EQ(onces, 0);
    EXPECT_TRUE(repeating.isActive()) << "held, not stopped";
    EXPECT_EQ(repeating.interval(), 0);

    // The member Fire and the static Fire that takes a timer pointer both run the timeout. The
    // repeating timer keeps its zero interval and stays active.
    EXPECT_TRUE(repeating.Fire());
    EXPECT_TRUE(WindowTimer::Fire(&repeating));
    EXPECT_EQ(repeats, 2);
    EXPECT_TRUE(repeating.isActive());
    EXPECT_TRUE(once.Fire());
    EXPECT_EQ(onces, 1);
    EXPECT_FALSE(once.isActive()) << "a single-shot timer stops as it fires";
    EXPECT_FALSE(once.Fire()) << "a stopped timer does not fire";
    EXPECT_EQ(onces, 1);
    EXPECT_FALSE(WindowTimer::Fire(&later)) << "only the windows' timers";
}

// With no HeldWindowTimers in scope, the same zero-interval start fires through the event loop
// alone.
TEST(WindowTimer, UnheldItFiresByItself) {
    WindowTimer timer;
    timer.setSingleShot(true);
    bool fired = false;
    QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
    timer.start(0);
    EXPECT_TRUE(WaitUntil([&] { return fired; }));
}

// The timeout slot deletes the very timer that is firing. The test passes only if Fire still
// returns true and the process does not crash.
TEST(WindowTimer, ATickThatEndsTheTimerEndsCleanly) {
    const HeldWindowTimers held;
    auto* timer = new WindowTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] { delete timer; });
    timer->start(1000);
    EXPECT_TRUE(timer->Fire());
}

}  // namespace
}  // namespace examdesk
