#include "core/answer_key.h"

#include <gtest/gtest.h>

#include "core/score_rounding.h"
#include "core/to_text.h"
#include "store/gbk.h"

namespace examdesk {
namespace {

using store::gbk;

TEST(TrimKeySpaces, RemovesAsciiAndFullWidthSpacesAtBothEnds) {
    struct Case { std::string in, out; } cases[] = {
        {"A", "A"},
        {" A ", "A"},
        {gbk("\u3000A\u3000 "), "A"},
        {gbk("A \u3000B"), gbk("A \u3000B")},  // inner spaces stay
        {gbk("\u3000 \u3000"), ""},
        {"", ""},
        // The trail byte A1 of a character followed by A1: no full-width space.
        {"\xB0\xA1\xA1", "\xB0\xA1\xA1"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimKeySpaces(c.in), c.out) << c.in;
}

TEST(SplitBlanks, EveryTabEndsAPartAndAnEmptyLastPartIsDropped) {
    using Parts = std::vector<std::string>;
    struct Case { std::string text; Parts parts; } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\tb", {"a", "b"}},
        {"a\tb\t", {"a", "b"}},
        {"\t", {""}},
        {"a\t\tc", {"a", "", "c"}},
        {"a\t\t", {"a", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitBlanks(c.text), c.parts) << c.text;
}

// Keys as libraries hold them, old and new, against what the sheet collects:
// the captions ticked ("" when nothing is).
TEST(ChoiceAnswers, KeysMeetTheTickedCaptions) {
    struct Case {
        int type;
        std::string key;
        std::string answer;
        bool right;
    } cases[] = {
        {1, "A ", "A", true},
        {1, " ,A", "A", false},
        {1, "A", " A", false},  // the answer is compared as stored
        {1, "B", "", false},
        {1, gbk("Ｂ"), "B", true},  // a full-width letter names its option
        {1, gbk("\u3000Ｂ "), "B", true},
        {1, gbk("Ｂ"), "A", false},
        {1, gbk("ＢＣ"), "B", false},
        {2, gbk("\u3000ABD"), "ABD", true},
        // Multiple choice compares option letters only.
        {2, " ,AC", "AC", true},
        {2, "ca", "AC", true},
        {2, " ,AC", "A", false},
        {2, "AC", "ABC", false},
        {2, gbk("ＡＣ"), "AC", true},
        {2, gbk("ＡＣ"), "A", false},
        {2, gbk("Ａ，c"), "AC", true},
        // No answer is never right, whatever the key holds.
        {2, gbk("ＡＣ"), "", false},
        {2, gbk("见解析"), "", false},
        {2, " ,", "", false},
        {2, "", "", false},
        {1, "", "", false},
        {1, " ", "", false},
        {3, "", "", false},
        // A key without a letter is right for no ticks at all.
        {2, gbk("见解析"), "A", false},
        {2, " ,", "ABCD", false},
        {3, gbk("√"), gbk("√"), true},
        {3, gbk("√ "), gbk("√"), false},
        {3, gbk("√"), gbk("×"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsChoiceAnswerRight(c.type, c.key, c.answer), c.right)
            << c.type << " [" << store::GbkToUtf8(c.key) << "] [" << c.answer << "]";
    }
}

// What the student typed meets what the teacher typed: a character GBK
// cannot hold is its numeric reference on both sides. A "?" of a key made
// before such characters were kept stands for one of them, as it did then.
TEST(FillIn, ABlankMatchesTheCharactersTheTeacherTyped) {
    const auto typed = [](const char* utf8) { return store::Utf8HtmlToGbk(utf8); };
    struct Case {
        std::string key;
        std::string answer;
        bool right;
    } cases[] = {
        {typed("H\u2082O"), typed("H\u2082O"), true},
        {typed("x\u00B2+1"), typed("x\u00B2+1"), true},
        {typed("1.5m\u00B3"), typed("1.5m\u00B3"), true},
        {typed("x\u00B2+1"), typed("x\u00B3+1"), false},
        {typed("x\u00B2+1"), "x2+1", false},
        {typed("H\u2082O"), "H2O", false},
        {typed("H\u2082O"), typed("H\u2082O "), false},
        {typed("H\u2082O"), "H?O", false},
        // Keys of libraries made before: "?" where the character was.
        {"H?O", typed("H\u2082O"), true},
        {"1.5m?", typed("1.5m\u00B3"), true},
        {"H?O", "H?O", true},
        {"H?O", "HO", false},
        {"H?O", "H2O", false},
        {"H?O", gbk("H二O"), false},
        // A reference to a character GBK holds is text, as it was typed.
        {"&#65;", "A", false},
        {"&#65;", "&#65;", true},
        {gbk("成绩"), gbk("成绩"), true},
        {"", "", true},
        {"a", "", false},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBlankRight(c.key, c.answer), c.right) << c.key << " / " << c.answer;
    }
    // Blank by blank in a whole answer.
    const FillInResult r =
        ScoreFillIn(typed("H\u2082O\tx\u00B2+1\t1.5m\u00B3"), typed("H\u2082O\tx2+1\t1.5m\u00B3"), 3);
    EXPECT_EQ(r.blank_right, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(r.sum, 2.0f);
}

TEST(FillIn, ScoresBlankByBlankInSinglePrecision) {
    FillInResult r = ScoreFillIn("a\tb\tc", "a\tx\tc", 3);
    EXPECT_EQ(r.blank_right, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(r.sum, 2.0f);
    EXPECT_EQ(GradeFillIn(3, r.sum), FillInGrade::kPartial);

    // An answer ending in TAB after two blanks has two parts: two compared.
    r = ScoreFillIn("a\tb\tc", "a\tb\t", 3);
    EXPECT_EQ(r.blank_right.size(), 2u);
    EXPECT_EQ(r.sum, 2.0f);

    // Ten shares of 0.1 add up to 1.0000001 in single precision: not full.
    std::string ten = "1\t2\t3\t4\t5\t6\t7\t8\t9\t10";
    r = ScoreFillIn(ten, ten, 1);
    EXPECT_NE(r.sum, 1.0f);
    EXPECT_EQ(ToText(r.sum), "1");
    EXPECT_EQ(GradeFillIn(1, r.sum), FillInGrade::kPartial);

    EXPECT_EQ(GradeFillIn(3, ScoreFillIn("a\tb", "x\ty", 3).sum), FillInGrade::kNone);
    EXPECT_EQ(GradeFillIn(3, ScoreFillIn("a\tb", "a\tb", 3).sum), FillInGrade::kFull);
    // No key part: nothing compared, never a division by zero.
    EXPECT_EQ(ScoreFillIn("", "a", 3).sum, 0.0f);
}

TEST(ScoreText, NumbersFollowTheirWidth) {
    EXPECT_EQ(ToText(40), "40");
    EXPECT_EQ(ToText(2.5f), "2.5");
    EXPECT_EQ(ToText(2.0f / 3.0f), "0.666667");
    EXPECT_EQ(ToText(2.3f), "2.3");
    EXPECT_EQ(ToText(static_cast<double>(2.3f)), "2.299999952316");
    EXPECT_EQ(ToText(14.0), "14");
}

TEST(ScoreText, RoundingToHalvesGoesAwayFromZero) {
    EXPECT_EQ(RoundToHalves(12.25f), 12.5f);
    EXPECT_EQ(RoundToHalves(7.75f), 8.0f);
    EXPECT_EQ(RoundToHalves(2.2f), 2.0f);
    EXPECT_EQ(RoundToHalves(-2.25f), -2.5f);
    EXPECT_EQ(RoundToQuarters(2.125f), 2.25f);
}

TEST(ScoreText, DateTimeKeepsEveryNonZeroPart) {
    auto at = [](int h, int m, int s) {
        std::tm t{};
        t.tm_year = 2024 - 1900;
        t.tm_mon = 4;
        t.tm_mday = 6;
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_sec = s;
        return store::GbkToUtf8(DateTimeText(t));
    };
    EXPECT_EQ(at(9, 5, 7), "2024年5月6日9时5分7秒");
    EXPECT_EQ(at(0, 0, 7), "2024年5月6日0时0分7秒");
    EXPECT_EQ(at(9, 5, 0), "2024年5月6日9时5分");
    EXPECT_EQ(at(9, 0, 0), "2024年5月6日9时");
    EXPECT_EQ(at(0, 0, 0), "2024年5月6日");
}

}  // namespace
}  // namespace examdesk
