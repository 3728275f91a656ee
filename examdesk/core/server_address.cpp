/*
 * Turns the text of the start window's server entry into an address string, reads that string as a
 * dotted IPv4 address when it has that form, and checks a port number against the 16-bit range.
 */
#include "core/server_address.h"

namespace examdesk {

std::string ServerAddressFromEntry(std::string_view entry_text, std::string_view current) {
    const std::size_t open = entry_text.find('(');
    if (open == std::string_view::npos) return std::string(current);
    const std::size_t first = open + 1;
    // For "x(pc1)" the address runs from index 2 up to index 5, giving "pc1"; "x()" gives an empty
    // string.
    const std::size_t end = entry_text.size() - 1;  // the last character is left out
    if (first >= end) return {};
    return std::string(entry_text.substr(first, end - first));
}

std::optional<uint32_t> ParseDottedIpv4(std::string_view address) {
    uint32_t result = 0;
    int parts = 0;
    std::size_t at = 0;
    for (;;) {
        std::size_t digits = 0;
        int value = 0;
        while (at < address.size() && address[at] >= '0' && address[at] <= '9') {
            if (++digits > 3) return std::nullopt;
            value = value * 10 + (address[at] - '0');
            ++at;
        }
        if (digits == 0 || value > 255) return std::nullopt;
        result = (result << 8) | static_cast<uint32_t>(value);
        ++parts;
        if (at == address.size()) return parts == 4 ? std::optional(result) : std::nullopt;
        if (address[at] != '.' || parts == 4) return std::nullopt;
        ++at;
    }
}

bool IsValidPort(int port) { return port >= 0 && port <= 65535; }

}  // namespace examdesk
