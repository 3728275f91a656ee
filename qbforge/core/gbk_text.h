#pragma once
// Operations on GBK text that respect character boundaries (store's one rule,
// store/gbk_chars.h), so a search never matches from the middle of a
// double-byte character and case folding touches only single-byte ASCII
// letters.

#include <string>
#include <string_view>
#include <vector>

#include "store/gbk_chars.h"

namespace qbforge {

using store::GbkCharLength;

// Leading and trailing ASCII spaces and full-width spaces removed.
std::string TrimSpaces(std::string_view text);

// a-z turned into A-Z; nothing else changes.
std::string UpperAscii(std::string_view text);

// Position of the first occurrence of `needle` at or after `from` that starts
// on a character boundary, or npos. An empty needle is not found.
size_t FindGbk(std::string_view text, std::string_view needle, size_t from = 0,
               bool ignore_case = false);

// Every occurrence of `from` replaced by `to`, scanning left to right; the
// replacement text is not searched again.
std::string ReplaceAllGbk(std::string_view text, std::string_view from, std::string_view to,
                          bool ignore_case = false);

// Pieces between the separators, empty ones kept; a trailing empty piece is
// dropped, so an empty text gives none.
std::vector<std::string> SplitGbk(std::string_view text, std::string_view separator);

// The longest start of `text` of at most `max_bytes` bytes that ends on a
// character boundary: a double-byte character that would be cut in half is
// left out whole, so a title cut to length never ends in half a character.
std::string_view FirstWholeChars(std::string_view text, size_t max_bytes);

// The bytes up to, not including, the first NUL.
std::string_view UpToNul(std::string_view bytes);

}  // namespace qbforge
