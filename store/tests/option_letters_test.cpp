#include "store/option_letters.h"

#include <gtest/gtest.h>

#include "store/gbk.h"

namespace store {
namespace {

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
        {gbk("Ａ、b"), "B", gbk("Ａ、")},  // full-width letters are no option letters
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
