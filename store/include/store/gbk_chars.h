#pragma once
// The one rule by which GBK text (code page 936) is cut into characters,
// wherever either program walks it: a byte 0x81..0xFE starts a double-byte
// character whose second byte is the next one, whatever it holds; every
// other byte is a character of its own (ASCII, 0x80 which is "€" in this
// code page, and 0xFF). A lead byte at the very end of a text is a
// character of one byte.

#include <cstddef>
#include <string_view>

namespace store {

// True when `byte` starts a double-byte GBK character.
inline bool IsGbkLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// Bytes of the character that starts at `pos` (< text.size()): 1 or 2.
inline size_t GbkCharLength(std::string_view text, size_t pos) {
    return IsGbkLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

}  // namespace store
