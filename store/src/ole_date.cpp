/*
 * Converts between local calendar date-times and OLE dates, which count days from 1899-12-30 and
 * hold the time of day as the fraction. Both directions go through a day count from 1970-01-01
 * computed in 400-year eras, so negative years need no special case.
 */
#include "store/ole_date.h"

#include <cmath>
#include <cstdint>

namespace store {
namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so the leap day falls at the end of a year; January and
    // February belong to the previous year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

const int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

double OleDateFromLocal(const LocalDateTime& when) {
    const int64_t days = DaysFromCivil(when.year, when.month, when.day) - kOleEpoch;
    const int seconds = when.hour * 3600 + when.minute * 60 + when.second;
    return static_cast<double>(days) + seconds / 86400.0;
}

LocalDateTime LocalFromOleDate(double ole_date) {
    LocalDateTime out{1899, 12, 30, 0, 0, 0};
    // The clamp of DateTime fields keeps real values inside this range.
    if (!std::isfinite(ole_date) || ole_date < -657435.0 || ole_date > 2958466.0) return out;
    // Negative OLE dates count the day backwards but the time forwards.
    double day_part = std::trunc(ole_date);
    // For -1.25 the day part is -1 and the time is 0.25, giving 1899-12-29 06:00.
    double time_part = std::fabs(ole_date - day_part);
    // Rounding to the second can reach 86400, as for 0.9999999; the extra day is then carried away
    // from the epoch.
    int64_t seconds = std::llround(time_part * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        day_part += ole_date < 0 ? -1 : 1;
    }
    CivilFromDays(static_cast<int64_t>(day_part) + kOleEpoch, &out.year, &out.month, &out.day);
    out.hour = static_cast<int>(seconds / 3600);
    out.minute = static_cast<int>(seconds / 60 % 60);
    out.second = static_cast<int>(seconds % 60);
    return out;
}

}  // namespace store
