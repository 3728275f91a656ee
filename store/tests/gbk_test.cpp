#include "store/gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The pieces joined, beside each piece converted alone and those joined.
struct JoinedPieces {
    std::string whole;
    std::string converted;
};
JoinedPieces Join(const std::vector<std::string>& pieces, std::string (*convert)(std::string_view)) {
    JoinedPieces joined;
    for (const std::string& piece : pieces) {
        joined.whole += piece;
        joined.converted += convert(piece);
    }
    return joined;
}

// A page is mostly ASCII with characters between; a character's trail byte
// may itself be ASCII ("\x81\x40" is one character, "\x95\x5C" ends in a
// backslash), and a broken one may be followed by ASCII. Long text reads in
// as its pieces do one by one, in both directions.
TEST(GbkText, LongMixedTextConvertsAsItsPieces) {
    const JoinedPieces gbk_text = Join(
        {std::string(5000, 'x'), "\x81\x40", "\x95\x5C", std::string(4095, '+'), "\xB3\xC9", "\x81\x20", "\xFF",
         "@", "\x80", std::string(3, '='), "\xA1\xCC\xB3\xC9\x81\x40", std::string(9000, '/'), "\xB3"},
        GbkToUtf8);
    EXPECT_EQ(GbkToUtf8(gbk_text.whole), gbk_text.converted);
    EXPECT_EQ(GbkToUtf8("a\x81\x40" "b"), "a\u4E02" "b");

    const JoinedPieces utf8_text = Join({std::string(5000, 'x'), "成绩", "\xC3", "(", std::string(4097, 'y'),
                                         "\U0001F600", "√", "\xE6\x88", "z"},
                                        Utf8ToGbk);
    EXPECT_EQ(Utf8ToGbk(utf8_text.whole), utf8_text.converted);
}

// Double-byte codes that the full Chinese code page maps although the C
// library's table lacks them: libraries made elsewhere hold them, and they
// must show as their characters and be saved back as the same bytes.
TEST(GbkText, DoubleByteCodesOfTheFullCodePageRoundTrip) {
    const GbkCase cases[] = {
        {"\u01F9", "\xA8\xBF"},  // ǹ
        {"\u303E", "\xA9\x89"},
        {"\u2FF0", "\xA9\x8A"},
        {"\u2FFB", "\xA9\x95"},
        {"n\u01F9成", "n\xA8\xBF\xB3\xC9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(CharactersGbkCannotHold(c.utf8), "") << c.utf8;
    }
    const std::string range = GbkToUtf8(
        "\xA9\x8A\xA9\x8B\xA9\x8C\xA9\x8D\xA9\x8E\xA9\x8F\xA9\x90\xA9\x91\xA9\x92\xA9\x93\xA9\x94\xA9\x95");
    EXPECT_EQ(range.find("\xEF\xBF\xBD"), std::string::npos) << range;
}

// Every code that reads in as a character writes back as the same bytes,
// through both conversions that write GBK: each single byte, and each pair
// of a lead byte 0x81..0xFE with a trail byte 0x40..0xFE. 0xA2E3 is the one
// code that GB18030 reads as a character (the "€") that code page 936 holds
// at another code (0x80); it reads as a private-use character instead.
TEST(GbkText, EveryCodeThatReadsInWritesBackUnchanged) {
    std::vector<std::string> codes;
    for (int byte = 0; byte <= 0xFF; ++byte) codes.emplace_back(1, static_cast<char>(byte));
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail != 0x7F) codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    int read_in = 0;
    std::vector<std::string> changed;
    for (const std::string& code : codes) {
        const std::string utf8 = GbkToUtf8(code);
        if (utf8.find("\xEF\xBF\xBD") != std::string::npos) continue;  // reads in as no character
        ++read_in;
        if (Utf8ToGbk(utf8) != code || Utf8HtmlToGbk(utf8) != code) changed.push_back(code);
    }
    EXPECT_EQ(changed, std::vector<std::string>{});
    // Every double-byte character of GB2312 and its GBK extensions, and the
    // single bytes up to 0x80: far more than twenty thousand.
    EXPECT_GT(read_in, 21000);
    EXPECT_EQ(GbkToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(GbkToUtf8("\xA2\xE3"), "\uE76C");
    EXPECT_EQ(Utf8ToGbk("\u20AC\uE76C"), "\x80\xA2\xE3");
}

// The superset's four-byte codes are no GBK: their bytes stay invalid GBK
// and the characters only they hold are still no GBK characters.
TEST(GbkText, FourByteCodesOfTheSupersetAreNoGbk) {
    EXPECT_EQ(GbkToUtf8("\x81\x30\x81\x30"), "\xEF\xBF\xBD" "0" "\xEF\xBF\xBD" "0");
    EXPECT_EQ(Utf8ToGbk("\u0080\u20A9"), "??");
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

TEST(GbkText, TypedTextComesBackWholeFromItsReferences) {
    for (const char* typed : {"", "x\u00B2\U00020BB7", "\u20A9100 成绩 &amp; <b>", "a\U0001F600\nb"}) {
        EXPECT_EQ(GbkWithReferencesToUtf8(Utf8HtmlToGbk(typed)), typed) << typed;
    }
    // Only what Utf8HtmlToGbk writes is read back: references to characters
    // GBK holds, with leading zeros, unfinished or out of range stay text.
    for (const char* left : {"&#65;", "&#0178;", "&#178", "&#;", "&#1114112;", "&#55296;",
                             "&#99999999;", "&#x B2;", "&"}) {
        EXPECT_EQ(GbkWithReferencesToUtf8(left), left) << left;
        EXPECT_FALSE(ReadReferenceGbkCannotHold(left).has_value()) << left;
    }
    const auto reference = ReadReferenceGbkCannotHold("&#134071;tail");
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(reference->length, 9u);
    EXPECT_EQ(reference->utf8, "\U00020BB7");
    EXPECT_EQ(GbkWithReferencesToUtf8("\xB3\xC9&#178;\xBC\xA8"), "成\u00B2绩");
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
