#include "store/option_letters.h"

#include <gtest/gtest.h>

#include "store/gbk.h"

namespace store {
namespace {

TEST(OptionLetters, ALetterIsAnAsciiOrFullWidthLetterInEitherCase) {
    const std::pair<std::string, char> cases[] = {
        {"a", 'A'}, {"Z", 'Z'}, {gbk("Ａ"), 'A'}, {gbk("ｚ"), 'Z'}, {gbk("Ｚ"), 'Z'},
        {"@", 0},   {"[", 0},   {gbk("＠"), 0},   {gbk("［"), 0},   {gbk("｀"), 0},
        {gbk("｛"), 0}, {gbk("见"), 0}, {"\xA3", 0}, {"", 0},
    };
    for (const auto& [character, letter] : cases) EXPECT_EQ(OptionLetterOf(character), letter) << character;
}

TEST(OptionLetters, KeepsEachLetterOnceInOrderAndNamesEverythingElse) {
    struct Case {
        std::string text;
        std::string letters;
        std::string others;
    } cases[] = {
        {"c, a", "AC", ", "},
        {" ,AC", "AC", " ,"},
        {"dbad", "ABD", ""},
        {"", "", ""},
        {"1;2", "", "1;2"},
        // Full-width letters, as a Chinese input method types them, are the letters.
        {gbk("Ａ、b"), "AB", gbk("、")},
        {gbk("ＡＣ"), "AC", ""},
        {gbk("ｃａＣ"), "AC", ""},
        {gbk("见解析"), "", gbk("见解析")},
        {" ,", "", " ,"},
        // A3 next to a full-width letter: "［" and "＠" are no letters.
        {gbk("［＠｀｛"), "", gbk("［＠｀｛")},
        // A character GBK cannot hold, kept as its reference, is one character.
        {"A&#8322;&#8322;", "A", "&#8322;"},
        // 0x81 0x41: "A" is the trail byte of one character, not a letter
        {"\x81\x41" "c", "C", "\x81\x41"},
        {"a\x81", "A", "\x81"},  // a lead byte at the end stands alone
        {"a,b,a,", "AB", ","},
    };
    for (const Case& c : cases) {
        const OptionLetterSplit split = SplitOptionLetters(c.text);
        EXPECT_EQ(split.letters, c.letters) << c.text;
        EXPECT_EQ(split.others, c.others) << c.text;
    }
}

}  // namespace
}  // namespace store
