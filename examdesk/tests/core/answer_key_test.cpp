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

TEST(ChoiceAnswers, ChoiceKeysAreTrimmedTrueFalseKeysAreNot) {
    EXPECT_TRUE(IsChoiceAnswerRight(1, "A ", "A"));
    EXPECT_TRUE(IsChoiceAnswerRight(2, gbk("\u3000ABD"), "ABD"));
    // Multiple choice compares option letters only.
    EXPECT_TRUE(IsChoiceAnswerRight(2, " ,AC", "AC"));
    EXPECT_TRUE(IsChoiceAnswerRight(2, "ca", "AC"));
    EXPECT_FALSE(IsChoiceAnswerRight(2, " ,AC", "A"));
    EXPECT_FALSE(IsChoiceAnswerRight(2, "AC", "ABC"));
    EXPECT_FALSE(IsChoiceAnswerRight(1, " ,A", "A"));
    EXPECT_FALSE(IsChoiceAnswerRight(1, "A", " A"));  // the answer is compared as stored
    EXPECT_FALSE(IsChoiceAnswerRight(1, "B", ""));
    EXPECT_TRUE(IsChoiceAnswerRight(3, gbk("√"), gbk("√")));
    EXPECT_FALSE(IsChoiceAnswerRight(3, gbk("√ "), gbk("√")));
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
