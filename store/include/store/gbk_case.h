#pragma once
// Comparing GBK text while ignoring the case of ASCII letters. The second
// byte of a double-byte GBK character may be an ASCII letter (0x41..0x5A,
// 0x61..0x7A), so folding byte by byte would make two different Chinese
// characters equal; these helpers step over double-byte characters whole.

#include <cstddef>
#include <string>
#include <string_view>

#include "store/gbk_chars.h"

namespace store {

// The text with every single-byte A..Z turned into a..z; same length, so
// positions in the result are positions in the original.
std::string FoldAsciiCaseGbk(std::string_view text);

bool EqualIgnoringAsciiCaseGbk(std::string_view a, std::string_view b);

// Replaces every occurrence of `from` in `text`, matched ignoring ASCII case,
// by `to`; left to right, not overlapping. Returns the number replaced.
size_t ReplaceAllIgnoringAsciiCase(std::string& text, std::string_view from,
                                   std::string_view to);

}  // namespace store
