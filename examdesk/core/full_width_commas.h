#pragma once
// Text fields that travel in comma-separated lines (the results log, the
// score report) must not bring a comma of their own.

#include <string>
#include <string_view>

namespace examdesk {

// The GBK text with every "," replaced by the full-width "，". In GBK a trail
// byte is never below 0x40, so every 0x2C byte is a comma.
std::string WithFullWidthCommas(std::string_view text);

}  // namespace examdesk
