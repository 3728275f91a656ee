/*
 * Reads number-box text in three ways. IntegerValue saturates a leading integer. LeadingDecimal
 * cuts out the leading decimal form and passes it to std::from_chars. WholeInteger accepts only a
 * text that is one integer between spaces. SkipSpaces skips ASCII spaces only, so a tab ends the
 * reading.
 */
#include "core/text_numbers.h"

#include <charconv>
#include <limits>
#include <string>

namespace qbforge {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipSpaces(std::string_view text, size_t pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    return pos;
}

}  // namespace

int32_t IntegerValue(std::string_view text) {
    size_t pos = SkipSpaces(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int64_t value = 0;
    // kLimit is 2^31, the magnitude of the lowest int32; clamping after each digit keeps value *
    // 10 + 9 inside int64 however many digits follow.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > kLimit) value = kLimit;
    }
    // A clamped magnitude negates to exactly -2147483648, while a positive one is cut to
    // 2147483647: "-99999999999" and "99999999999" give those two.
    if (negative) return static_cast<int32_t>(-value);
    return static_cast<int32_t>(value >= kLimit ? kLimit - 1 : value);
}

double LeadingDecimal(std::string_view text) {
    size_t pos = SkipSpaces(text, 0);
    const size_t start = pos;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    const size_t digits_start = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    size_t mantissa_digits = pos - digits_start;
    if (pos < text.size() && text[pos] == '.') {
        const size_t frac_start = ++pos;
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
        mantissa_digits += pos - frac_start;
    }
    // With no digit before or after the point ("-", ".", "e5") the result is 0 whatever follows.
    if (mantissa_digits == 0) return 0.0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t exp = pos + 1;
        if (exp < text.size() && (text[exp] == '-' || text[exp] == '+')) ++exp;
        // An exponent counts only when a digit follows its optional sign, so "1e" and "1e+" stop
        // before the 'e' and read as 1.
        if (exp < text.size() && IsDigit(text[exp])) {
            pos = exp;
            while (pos < text.size() && IsDigit(text[pos])) ++pos;
        }
    }
    std::string number(text.substr(start, pos - start));
    if (!number.empty() && number[0] == '+') number.erase(0, 1);
    double value = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

std::optional<int64_t> WholeInteger(std::string_view text) {
    size_t begin = SkipSpaces(text, 0);
    size_t end = text.size();
    while (end > begin && text[end - 1] == ' ') --end;
    std::string_view body = text.substr(begin, end - begin);
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    if (body.empty()) return std::nullopt;
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Trailing characters fail as well as overflow: " 12 " gives 12, while "12a" and "1 2" give
    // nullopt.
    if (ec != std::errc() || ptr != body.data() + body.size()) return std::nullopt;
    return value;
}

}  // namespace qbforge
