#pragma once
// Naming the exam server: the start window's server entry carries the
// address, which is either a dotted IPv4 address or a computer name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace examdesk {

// The exam server listens here.
inline constexpr int kExamServerPort = 9999;

// The server entry's text is "从服务器取数据(" + address + ")": the address
// is what stands after the first "(" up to, but not including, the last
// character. A text without "(" keeps `current`.
std::string ServerAddressFromEntry(std::string_view entry_text, std::string_view current);

// Four parts of 1 to 3 decimal digits, each 0..255, joined by "." (leading
// zeros are decimal): the address with the first part in the top byte.
// nullopt for anything else, which is then taken for a computer name.
std::optional<uint32_t> ParseDottedIpv4(std::string_view address);

bool IsValidPort(int port);

}  // namespace examdesk
