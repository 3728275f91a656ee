#pragma once
// The compact date-time text of question numbers (yyyymmddhhmmss) and of the
// results log and score report (yyyymmdd_hhmmss).

#include <string>

#include "store/clock.h"

namespace store {

// Year in decimal, then month, day, hour, minute and second as two digits
// each; "_" between date and time when asked for.
std::string FormatTimestampText(const LocalDateTime& when, bool with_underscore = false);

// The same for the installed clock's local date and time.
std::string MakeTimestampText(bool with_underscore = false);

}  // namespace store
