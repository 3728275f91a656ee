/*
 * Checks case folding, comparison and replace-all on GBK text. Only single-byte ASCII letters
 * change, and the trail byte of a double-byte character is skipped even when it has a letter's
 * value.
 */
#include "store/gbk_case.h"

#include <gtest/gtest.h>

namespace store {
namespace {

TEST(GbkCase, FoldsSingleByteLettersOnly) {
    EXPECT_EQ(FoldAsciiCaseGbk("AbC\x81\x41Z"), "abc\x81\x41z");
    EXPECT_TRUE(EqualIgnoringAsciiCaseGbk("Server", "sERVER"));
    // Here 0x41 and 0x61 are trail bytes after lead byte 0x81, not letters, so the two texts
    // differ.
    EXPECT_FALSE(EqualIgnoringAsciiCaseGbk("\x81\x41", "\x81\x61"));
}

TEST(GbkCase, ReplaceAllIgnoresCaseButNeverStartsInsideACharacter) {
    struct Case {
        std::string text;
        const char* from;
        const char* to;
        std::string expected;
        size_t count;
    } cases[] = {
        {"aXb axB AXB", "axb", "-", "- - -", 3},
        {"aaa", "aa", "b", "ba", 1},
        {"none", "x", "y", "none", 0},
        {"", "x", "y", "", 0},
        // 0x81 0x41: "A" is the trail byte of one character, not a letter
        {"\x81\x41" "bc Abc", "abc", "#", "\x81\x41" "bc #", 1},
        {"abc", "", "x", "abc", 0},
    };
    // Replace-all edits text in place and returns the count. Matches never overlap, so aaa with aa
    // becomes ba with one replacement.
    for (Case& c : cases) {
        EXPECT_EQ(ReplaceAllIgnoringAsciiCase(c.text, c.from, c.to), c.count) << c.expected;
        EXPECT_EQ(c.text, c.expected);
    }
}

}  // namespace
}  // namespace store
