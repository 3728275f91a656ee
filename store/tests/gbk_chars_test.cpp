#include "store/gbk_chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace store {
namespace {

// Where the characters of a text start, as the one walker cuts it.
std::vector<size_t> CharacterStarts(std::string_view text) {
    std::vector<size_t> starts;
    for (size_t pos = 0; pos < text.size(); pos += GbkCharLength(text, pos)) starts.push_back(pos);
    return starts;
}

TEST(GbkChars, LeadBytesAreExactly0x81To0xFE) {
    for (int byte = 0; byte <= 0xFF; ++byte) {
        EXPECT_EQ(IsGbkLeadByte(static_cast<unsigned char>(byte)), byte >= 0x81 && byte <= 0xFE) << byte;
    }
}

TEST(GbkChars, TextIsCutIntoItsCharacters) {
    struct Case {
        std::string text;
        std::vector<size_t> starts;
    } cases[] = {
        {"ab", {0, 1}},
        {"\xB0\xA1\xB0\xA1", {0, 2}},       // 啊啊
        {"\x80" "5", {0, 1}},               // "€5": 0x80 is a character of its own
        {"\x80\xB0\xA1", {0, 1}},           // "€啊"
        {"\xFF" "a", {0, 1}},               // 0xFF starts nothing
        {"\x81" "a", {0}},                  // any byte after a lead byte is its trail
        {"a\xB0", {0, 1}},                  // a lead byte at the end stands alone
        {"\xA2\xE3" "5", {0, 2}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CharacterStarts(c.text), c.starts) << c.text;
}

}  // namespace
}  // namespace store
