#pragma once
// The installed clock's local date and time as the clock texts take it.

#include <ctime>

#include "store/clock.h"

namespace examdesk {

inline std::tm LocalTimeNow() {
    const store::LocalDateTime now = store::CurrentClock().Now();
    std::tm tm{};
    tm.tm_year = now.year - 1900;
    tm.tm_mon = now.month - 1;
    tm.tm_mday = now.day;
    tm.tm_hour = now.hour;
    tm.tm_min = now.minute;
    tm.tm_sec = now.second;
    return tm;
}

}  // namespace examdesk
