#pragma once
// How the windows' number boxes are read. Boxes hold what the user typed, so
// every reading has a defined result for any text.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qbforge {

// The integer value of a text: optional leading spaces, an optional sign and
// the leading decimal digits; 0 when there are none. Saturates at the 32-bit
// range.
int32_t IntegerValue(std::string_view text);

// The decimal number at the start of a text (sign, digits, fraction,
// exponent); 0 when there is none.
double LeadingDecimal(std::string_view text);

// A text that is one whole integer (spaces around it allowed), as SQL would
// accept it for LIMIT; nullopt for anything else, an empty text included.
std::optional<int64_t> WholeInteger(std::string_view text);

}  // namespace qbforge
