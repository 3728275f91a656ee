/*
 * Numbers are printed with snprintf into a 64-byte buffer, and dates are built from those numbers
 * with GBK unit characters after each part.
 */
#include "core/to_text.h"

#include <cstdio>

#include "store/gbk.h"

namespace examdesk {
namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // A negative snprintf result, which signals an encoding error, yields empty text.
    return std::string(buffer, n < 0 ? 0 : static_cast<size_t>(n));
}

}  // namespace

std::string ToText(int32_t value) { return Format("%d", value); }
std::string ToText(float value) { return Format("%.6g", static_cast<double>(value)); }
std::string ToText(double value) { return Format("%.13g", value); }

std::string DateTimeText(const std::tm& t) {
    // Static, so each GBK unit is converted once per process.
    static const std::string year = store::gbk("年"), month = store::gbk("月"),
                             day = store::gbk("日"), hour = store::gbk("时"),
                             minute = store::gbk("分"), second = store::gbk("秒");
    std::string text = ToText(t.tm_year + 1900) + year + ToText(t.tm_mon + 1) + month +
                       ToText(t.tm_mday) + day;
    // The lowest non-zero part decides how much is shown: 9:05:00 gives "9时5分", 9:00:00 gives
    // "9时", and midnight gives the date alone.
    if (t.tm_sec != 0) {
        text += ToText(t.tm_hour) + hour + ToText(t.tm_min) + minute + ToText(t.tm_sec) + second;
    } else if (t.tm_min != 0) {
        text += ToText(t.tm_hour) + hour + ToText(t.tm_min) + minute;
    } else if (t.tm_hour != 0) {
        text += ToText(t.tm_hour) + hour;
    }
    return text;
}

}  // namespace examdesk
