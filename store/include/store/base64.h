#pragma once
// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) for the enciphered
// stored texts and for pictures and attachments inside question HTML.

#include <string>
#include <string_view>

namespace store {

// Empty data give an empty text.
std::string Base64Encode(std::string_view data);
// The same encoding; the entry the question-HTML code uses.
std::string Base64EncodeData(std::string_view data);

// Lenient decoding that stored texts rely on; nothing is reported:
// - the text ends at its first NUL;
// - only whole groups of four characters count, 1 to 3 trailing ones are
//   ignored, so a text under four characters gives nothing;
// - a character outside the alphabet ("=", line breaks, ...) counts as 0
//   where it stands; it still takes its place, so a line break shifts every
//   later group and gives wrong bytes;
// - "==" anywhere in the text drops the last two decoded bytes, else a single
//   "=" anywhere drops the last one.
std::string Base64Decode(std::string_view text);

}  // namespace store
