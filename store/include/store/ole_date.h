#pragma once
// Date-times as the exam-library files keep them: OLE automation dates,
// days since 1899-12-30 00:00 with the time of day as the fraction.

#include "store/clock.h"

namespace store {

double OleDateFromLocal(const LocalDateTime& when);
// The date and time to the second (rounded); out-of-range or non-finite
// values give 1899-12-30 00:00:00.
LocalDateTime LocalFromOleDate(double ole_date);

}  // namespace store
