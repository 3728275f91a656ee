#include "core/gbk_text.h"

#include <gtest/gtest.h>

#include "core/text_numbers.h"
#include "store/gbk.h"

namespace qbforge {
namespace {

using store::gbk;

TEST(GbkText, TrimRemovesAsciiAndFullWidthSpacesOnly) {
    EXPECT_EQ(TrimSpaces(gbk("　 题目 　")), gbk("题目"));
    EXPECT_EQ(TrimSpaces(gbk("　　")), "");
    EXPECT_EQ(TrimSpaces("\tx\t"), "\tx\t");
    // "\xA1\xA1" at the end that is the tail of another character stays.
    EXPECT_EQ(TrimSpaces("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
    EXPECT_EQ(TrimSpaces("\xC4\xA1\xA1"), "\xC4\xA1\xA1");
}

TEST(GbkText, SearchesNeverStartInsideADoubleByteCharacter) {
    // The second byte of "啊" (B0 A1) followed by A1 looks like a full-width
    // space when read one byte late.
    const std::string text = "\xB0\xA1\xA1\xA1x";
    EXPECT_EQ(FindGbk(text, "\xA1\xA1"), 2u);
    EXPECT_EQ(FindGbk("\x81" "ab", "a"), std::string::npos);  // "a" is the tail of 81 61
    EXPECT_EQ(ReplaceAllGbk("\x81" "aA", "a", "x", true), "\x81" "ax");
    EXPECT_EQ(UpperAscii("\x81" "ab"), "\x81" "aB");
}

// 0x80 is "€", a character of one byte: what follows it is a character of
// its own, found by a search and folded like any other.
TEST(GbkText, EuroSignIsOneByteAndLeavesTheNextCharacterWhole) {
    EXPECT_EQ(FindGbk("\x80" "5", "5"), 1u);
    EXPECT_EQ(FindGbk("\x80" "a", "A", 0, true), 1u);
    EXPECT_EQ(UpperAscii("\x80" "ab"), "\x80" "AB");
    EXPECT_EQ(SplitGbk("\x80" "5" "\x80", "5"), (std::vector<std::string>{"\x80", "\x80"}));
    EXPECT_EQ(FindGbk("\xFF" "5", "5"), 1u);
}

TEST(GbkText, SplitKeepsInnerEmptyPiecesAndDropsATrailingOne) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(SplitGbk("a  b ", " "), (Pieces{"a", "", "b"}));
    EXPECT_EQ(SplitGbk(" a", " "), (Pieces{"", "a"}));
    EXPECT_EQ(SplitGbk("", " "), Pieces{});
    EXPECT_EQ(SplitGbk("abc", ""), Pieces{"abc"});
}

TEST(TextNumbers, BoxesReadAsTheProgramsReadThem) {
    EXPECT_EQ(IntegerValue("12abc"), 12);
    EXPECT_EQ(IntegerValue(" -1"), -1);
    EXPECT_EQ(IntegerValue("abc"), 0);
    EXPECT_EQ(IntegerValue("99999999999"), 2147483647);
    EXPECT_DOUBLE_EQ(LeadingDecimal("2.5分"), 2.5);
    EXPECT_DOUBLE_EQ(LeadingDecimal("-.5"), -0.5);
    EXPECT_DOUBLE_EQ(LeadingDecimal("abc"), 0.0);
    EXPECT_DOUBLE_EQ(LeadingDecimal("1e2x"), 100.0);
    EXPECT_DOUBLE_EQ(LeadingDecimal("3e"), 3.0);
    EXPECT_EQ(WholeInteger(" 20 "), 20);
    EXPECT_EQ(WholeInteger("-1"), -1);
    EXPECT_EQ(WholeInteger("+7"), 7);
    EXPECT_EQ(WholeInteger("20a"), std::nullopt);
    EXPECT_EQ(WholeInteger(""), std::nullopt);
    EXPECT_EQ(WholeInteger("1.5"), std::nullopt);
}

}  // namespace
}  // namespace qbforge
