#pragma once
// GBK (code page 936) is the text encoding of every file and message the
// system exchanges; source files and windows are UTF-8. These are the only
// conversions between the two. Double-byte codes that the C library's code
// page 936 lacks but the full Chinese code page maps (0xA8BF, 0xA989-0xA995)
// convert as GB18030 has them; GB18030's four-byte codes are no GBK. 0xA2E3,
// which GB18030 reads as the "€" that code page 936 holds at 0x80, converts
// as the private-use character U+E76C. So every code that reads in as a
// character writes back as the same bytes.
//
// Bytes that do not convert are never dropped: an invalid GBK byte becomes
// U+FFFD in UTF-8, and a character that GBK cannot hold becomes '?'.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace store {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// HTML (question content) as GBK without losing a character: one that GBK
// cannot hold is written as a decimal numeric character reference
// ("&#128512;"), which every browser shows as that character. Text that
// converts gives the same bytes as Utf8ToGbk; broken UTF-8 still becomes '?'.
std::string Utf8HtmlToGbk(std::string_view utf8_html);

// What a person typed (an answer) kept whole in GBK is written by
// Utf8HtmlToGbk too; this is the way back: every decimal numeric character
// reference to a character GBK cannot hold (exactly what Utf8HtmlToGbk
// writes) becomes that character, and the rest converts as GbkToUtf8. A
// reference to a character GBK holds ("&#65;") stays as it is: nobody's
// typing wrote it that way.
std::string GbkWithReferencesToUtf8(std::string_view gbk);

// When `text` begins with such a reference: its length in bytes and the
// character it stands for (UTF-8).
struct CharacterReference {
    std::size_t length = 0;
    std::string utf8;
};
std::optional<CharacterReference> ReadReferenceGbkCannotHold(std::string_view text);

// The characters of `utf8` that Utf8ToGbk turns into '?', each once, in the
// order they first appear (UTF-8); empty when the whole text converts.
std::string CharactersGbkCannotHold(std::string_view utf8);

// A Chinese literal of the source (UTF-8) as the GBK bytes that files, the
// wire and the database hold: gbk("成绩").
inline std::string gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

}  // namespace store
