/*
 * Formats a local date and time as digits, from a given value or the current clock.
 */
#include "store/timestamp.h"

#include <cstdio>

namespace store {

std::string FormatTimestampText(const LocalDateTime& when, bool with_underscore) {
    char text[64];
    // Date digits then time digits, optionally split by an underscore.
    std::snprintf(text, sizeof text, "%d%02d%02d%s%02d%02d%02d", when.year, when.month, when.day,
                  with_underscore ? "_" : "", when.hour, when.minute, when.second);
    return text;
}

std::string MakeTimestampText(bool with_underscore) {
    return FormatTimestampText(CurrentClock().Now(), with_underscore);
}

}  // namespace store
