/*
 * Tests the integer random sources. The system source must stay inside a closed range whichever
 * end comes first, reach every value of a small range, and repeat its sequence for a repeated
 * seed. The fake must answer its script inside the asked range and log each range. A source
 * installed for a scope must be the current one, seeded from the installed clock.
 */
#include "store/random_source.h"

#include <gtest/gtest.h>

#include <set>

#include "store/clock.h"
#include "store/fake_clock.h"
#include "store/fake_random_source.h"

namespace store {
namespace {

TEST(SystemRandomSource, StaysInTheClosedRangeAndReachesBothEnds) {
    SystemRandomSource source;
    source.Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int value = source.Integer(1, 5);
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 5);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(source.Integer(3, 3), 3);
    // The ends are given high first, and the value must still lie between them.
    int reversed = source.Integer(9, 4);
    EXPECT_TRUE(reversed >= 4 && reversed <= 9);
}

TEST(SystemRandomSource, SameSeedSameSequence) {
    SystemRandomSource a, b;
    a.Seed(12345);
    b.Seed(12345);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(a.Integer(100000, 999999), b.Integer(100000, 999999));
}

TEST(FakeRandomSource, AnswersTheScriptInsideTheRangeAndRecords) {
    FakeRandomSource fake({3, 12, -1});
    EXPECT_EQ(fake.Integer(1, 5), 3);
    EXPECT_EQ(fake.Integer(1, 5), 2);   // 12 brought into 1..5
    EXPECT_EQ(fake.Integer(1, 5), 4);   // -1 likewise
    EXPECT_EQ(fake.Integer(10, 20), 10);  // script used up: the low end
    ASSERT_EQ(fake.ranges_asked().size(), 4u);
    EXPECT_EQ(fake.ranges_asked()[3], std::make_pair(10, 20));
}

TEST(CurrentRandomSource, InstalledSourceIsSeededFromTheInstalledClock) {
    FakeClock clock({}, 4242);
    ScopedClock clock_installed(clock);
    FakeRandomSource fake({7});
    {
        ScopedRandomSource installed(fake);
        CurrentRandomSource().SeedFromClock();
        EXPECT_EQ(CurrentRandomSource().Integer(1, 10), 7);
    }
    // Once the scope ends the fake is no longer current, yet it keeps the seed it was given.
    EXPECT_NE(&CurrentRandomSource(), &fake);
    ASSERT_EQ(fake.seeds().size(), 1u);
    // 4242 is the value the fake clock was built with, so SeedFromClock passed the clock's reading
    // on as the seed.
    EXPECT_EQ(fake.seeds()[0], 4242u);
}

}  // namespace
}  // namespace store
