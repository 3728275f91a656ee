#pragma once
// The remaining exam time as the status bars show it (UTF-8). Minutes and
// seconds are the truncating quotient and remainder of the seconds left,
// without leading zeros: 125 seconds read 2 and 5.

#include <cstdint>
#include <string>

namespace examdesk {

// The exam window's countdown: "剩余 [2：5]".
inline std::string CountdownText(int32_t seconds_left) {
    return "剩余 [" + std::to_string(seconds_left / 60) + "：" + std::to_string(seconds_left % 60) +
           "]";
}

// The single-question window's clock: "剩余时间：2分5秒". Once the time is up
// (the countdown submitted the paper and left -1 behind) there is no
// remaining time to show: empty, as the exam window's part is then.
inline std::string RemainingTimeText(int32_t seconds_left) {
    if (seconds_left <= 0) return {};
    return "剩余时间：" + std::to_string(seconds_left / 60) + "分" +
           std::to_string(seconds_left % 60) + "秒";
}

}  // namespace examdesk
