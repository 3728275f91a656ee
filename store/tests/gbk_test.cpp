#include "store/gbk.h"

#include <gtest/gtest.h>

namespace store {
namespace {

struct GbkCase {
    const char* utf8;
    const char* gbk;
};

TEST(GbkText, KnownCharactersRoundTrip) {
    const GbkCase cases[] = {
        {"", ""},
        {"abc 123", "abc 123"},
        {"成绩", "\xB3\xC9\xBC\xA8"},
        {"√", "\xA1\xCC"},
        {"×", "\xA1\xC1"},
        {"\u3000", "\xA1\xA1"},  // full-width space
        {"考试设置", "\xBF\xBC\xCA\xD4\xC9\xE8\xD6\xC3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
        EXPECT_EQ(gbk(c.utf8), c.gbk);
    }
}

TEST(GbkText, InvalidGbkBytesBecomeReplacementCharacters) {
    // 0xFF is no GBK lead byte; a lone lead byte at the end is a truncated
    // character. Every one stays visible, the valid text around it survives.
    // (0x80 is the euro sign in code page 936.)
    EXPECT_EQ(GbkToUtf8("a\x80" "b"), "a\u20AC" "b");
    EXPECT_EQ(GbkToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(GbkToUtf8("\xFF\xB3\xC9"), "\xEF\xBF\xBD成");
    EXPECT_EQ(GbkToUtf8("x\xB3"), "x\xEF\xBF\xBD");
}

TEST(GbkText, CharactersOutsideGbkBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToGbk("a\U0001F600b"), "a?b");  // emoji
    EXPECT_EQ(Utf8ToGbk("a\xC3(b"), "a?(b");      // broken UTF-8
}

TEST(GbkText, HtmlKeepsCharactersOutsideGbkAsCharacterReferences) {
    const GbkCase cases[] = {
        {"<P>\U0001F600</P>", "<P>&#128512;</P>"},      // emoji
        {"\u20A9100", "&#8361;100"},                      // won sign
        {"成绩\u20A9√", "\xB3\xC9\xBC\xA8&#8361;\xA1\xCC"},
        {"<IMG src=\"a\u20A9.png\">", "<IMG src=\"a&#8361;.png\">"},
        {"a\xC3(b", "a?(b"},                               // broken UTF-8 stays '?'
        {"\xED\xA0\x80", "?"},                            // a surrogate is no character
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8HtmlToGbk(c.utf8), c.gbk) << c.utf8;
    // What converts keeps its bytes exactly.
    for (const char* ordinary : {"", "<P>&amp;&#32;成绩 ×</P>", "\u3000\u20AC"}) {
        EXPECT_EQ(Utf8HtmlToGbk(ordinary), Utf8ToGbk(ordinary)) << ordinary;
    }
}

TEST(GbkText, CharactersGbkCannotHoldAreNamedOnceInOrder) {
    EXPECT_EQ(CharactersGbkCannotHold("成绩 abc √"), "");
    EXPECT_EQ(CharactersGbkCannotHold("a\u20A9b\U0001F600c\u20A9"), "\u20A9\U0001F600");
}

TEST(GbkText, EmbeddedNulBytesAreKept) {
    std::string in("a\0b", 3);
    EXPECT_EQ(GbkToUtf8(in), in);
    EXPECT_EQ(Utf8ToGbk(in), in);
}

}  // namespace
}  // namespace store
