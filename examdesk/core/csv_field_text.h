#pragma once
// Text fields that travel in comma-separated lines (the results log, the
// score report) must not bring a comma or a line break of their own: either
// would shift the columns or split one result into several lines.

#include <string>
#include <string_view>

namespace examdesk {

// The GBK text with every "," replaced by the full-width "，" and every CR and
// LF by a space. In GBK a trail byte is never below 0x40, so every 0x2C, 0x0D
// and 0x0A byte is that character.
std::string CsvFieldText(std::string_view text);

}  // namespace examdesk
