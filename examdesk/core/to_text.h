#pragma once
// The one rule by which numbers become text in pages, captions, logs and
// messages. Which overload applies is part of each format: an integer shows
// in decimal, a single-precision score with six significant digits ("%.6g")
// and a double with thirteen ("%.13g"), so 2.3f shows as "2.3" but
// double(2.3f) as "2.299999952316". Callers convert explicitly.

#include <cstdint>
#include <ctime>
#include <string>

namespace examdesk {

std::string ToText(int32_t value);
std::string ToText(float value);
std::string ToText(double value);

// "%d年%d月%d日" followed by "%d时%d分%d秒", "%d时%d分" or "%d时", the
// shortest that keeps every non-zero part of the time, or nothing. GBK.
std::string DateTimeText(const std::tm& local_time);

}  // namespace examdesk
