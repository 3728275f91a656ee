/*
 * Tests timestamp text, which has 14 digits as year, month, day, hour, minute and second, or an
 * underscore between date and time when asked. MakeTimestampText reads whichever clock ScopedClock
 * has installed.
 */
#include "store/fake_clock.h"
#include "store/timestamp.h"

#include <gtest/gtest.h>

namespace store {
namespace {

TEST(Timestamp, PadsEveryFieldButTheYear) {
    struct Case {
        LocalDateTime when;
        const char* plain;
        const char* underscored;
    } cases[] = {
        {{2024, 1, 1, 0, 0, 0}, "20240101000000", "20240101_000000"},
        {{2019, 12, 31, 23, 59, 59}, "20191231235959", "20191231_235959"},
        {{2005, 9, 10, 9, 5, 10}, "20050910090510", "20050910_090510"},
    };
    for (const Case& c : cases) {
        // Every field but the year is zero-padded to two digits, so 9:05:10 becomes 090510.
        EXPECT_EQ(FormatTimestampText(c.when), c.plain);
        EXPECT_EQ(FormatTimestampText(c.when, true), c.underscored);
    }
}

TEST(Timestamp, ComesFromTheInstalledClock) {
    FakeClock clock({2023, 1, 1, 0, 0, 0});
    ScopedClock installed(clock);
    EXPECT_EQ(MakeTimestampText(), "20230101000000");
    EXPECT_EQ(MakeTimestampText(true), "20230101_000000");
    clock.SetNow({2023, 6, 7, 8, 9, 10});
    EXPECT_EQ(MakeTimestampText(), "20230607080910");
}

TEST(Timestamp, SystemClockGivesFourteenDigits) {
    const std::string text = MakeTimestampText();
    ASSERT_EQ(text.size(), 14u);
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos);
    // The underscore falls at index 8, right after the eight date digits.
    EXPECT_EQ(MakeTimestampText(true).at(8), '_');
}

}  // namespace
}  // namespace store
