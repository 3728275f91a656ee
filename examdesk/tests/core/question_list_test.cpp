/*
 * Tests the pure helpers behind the exam window against literal expected values. These helpers
 * build the question list and map its rows to sheet numbers, and give the new row and button
 * states for each step button. They also lay out each question's answer controls, parse and cap
 * subjective scores, and keep the page's scroll place in range. The last group formats the
 * countdown texts. The list tests share one fixture-built paper; every other test passes its
 * inputs directly.
 */
#include "core/question_list.h"

#include <gtest/gtest.h>

#include "core/countdown_text.h"
#include "core/question_answer_area.h"
#include "core/sheet_scroll.h"
#include "store/gbk.h"
#include "tests/core/support/paper_fixture.h"

namespace examdesk {
namespace {

using testing::AddQuestion;
using testing::Question;

// Builds 20 single-choice questions worth 2 points each, then 3 subjective questions worth 5 each,
// so subjective questions are overall numbers 21 to 23.
ExamSession TwentyObjectiveThreeSubjective() {
    ExamSession session = testing::EmptyPaper();
    for (int i = 0; i < 20; ++i) AddQuestion(session, kSingleChoice, Question(2, "A", "", "", 4));
    for (int i = 0; i < 3; ++i) AddQuestion(session, kSubjective, Question(5, "", "", "", 1));
    return session;
}

TEST(QuestionList, AllQuestionsBeforeSubmissionSubjectiveOnlyAfter) {
    const ExamSession session = TwentyObjectiveThreeSubjective();
    // With false every question is listed; all[21] is overall question 22, and its data holds 2,
    // its number within the subjective type.
    const auto all = QuestionListItems(session, false);
    ASSERT_EQ(all.size(), 23u);
    EXPECT_EQ(all[0].text, store::gbk("总第 1 题：（选择题第 1 题，2分）A"));
    EXPECT_EQ(all[21].text, store::gbk("总第 22 题：（主观题第 2 题，5分）E"));
    EXPECT_EQ(all[21].data, 2);

    // With true only subjective questions are listed, and the overall number restarts at the list
    // position.
    const auto subjective = QuestionListItems(session, true);
    ASSERT_EQ(subjective.size(), 3u);
    EXPECT_EQ(subjective[1].text, store::gbk("总第 2 题：（主观题第 2 题，5分）E"));
    EXPECT_EQ(TypeOfListItem(subjective[1].text), kSubjective);
    // Sheet numbers are 1-based overall numbers: filtered row 1 skips the 20 objective questions,
    // giving 20 + 1 + 1 = 22, while unfiltered row 4 gives 5.
    EXPECT_EQ(SheetIndexOfRow(session, 1, true), 22);
    EXPECT_EQ(SheetIndexOfRow(session, 4, false), 5);
    EXPECT_EQ(InitialRow(session, 5, false), 4);
    EXPECT_EQ(InitialRow(session, 22, true), 1);
    // The inverse of SheetIndexOfRow: 3 - 20 - 1 = -18, a negative row that selects nothing.
    EXPECT_EQ(InitialRow(session, 3, true), -18);  // selects nothing
}

TEST(QuestionList, StepButtonsDisableThemselvesAtTheEnds) {
    struct Case {
        QuestionStep step;
        int row, count;
        std::optional<int> new_row;
        std::optional<bool> previous, next;
    };
    // An empty optional marks what the case expects the step not to set; row -1 stands for no
    // selection.
    const Case cases[] = {
        {QuestionStep::kFirst, 3, 5, 0, std::nullopt, true},
        {QuestionStep::kLast, 0, 5, 4, true, std::nullopt},
        {QuestionStep::kPrevious, 0, 5, std::nullopt, false, std::nullopt},
        {QuestionStep::kPrevious, -1, 5, std::nullopt, false, std::nullopt},
        {QuestionStep::kPrevious, 2, 5, 1, true, true},
        {QuestionStep::kNext, 4, 5, std::nullopt, std::nullopt, false},
        {QuestionStep::kNext, -1, 5, 0, true, true},
        {QuestionStep::kNext, 2, 5, 3, true, true},
    };
    for (const Case& c : cases) {
        const StepResult r = StepThroughList(c.step, c.row, c.count);
        // The streamed step and row name the failing case.
        EXPECT_EQ(r.row, c.new_row) << int(c.step) << " " << c.row;
        EXPECT_EQ(r.previous_enabled, c.previous) << int(c.step) << " " << c.row;
        EXPECT_EQ(r.next_enabled, c.next) << int(c.step) << " " << c.row;
    }
}

TEST(QuestionArea, ChoicesSixToARowBlanksOneToARow) {
    // Six choices per row, 45 apart from x = 5, so index 5 sits at 230; index 6 wraps to y = 38,
    // one 21-pixel row below 17. The frame ends 5 below that row's bottom at 54, giving 59. Tags
    // are question × 100 + control index + 1, so index 1 of question 5 gives 502.
    const QuestionAreaPlan choice = PlanQuestionArea(Question(2, "A", "", "", 8), kSingleChoice, 5);
    ASSERT_EQ(choice.controls.size(), 8u);
    EXPECT_EQ(choice.controls[5].geometry, (SheetRect{230, 17, 40, 16}));
    EXPECT_EQ(choice.controls[6].geometry, (SheetRect{5, 38, 40, 16}));
    EXPECT_EQ(choice.controls[1].tag, 502);
    EXPECT_EQ(choice.frame_height, 59);

    const QuestionAreaPlan blanks = PlanQuestionArea(Question(2, "a", "", "", 4), kFillIn, 7);
    ASSERT_EQ(blanks.controls.size(), 4u);
    // Blanks stack one per row: 17 + 3 × 21 = 80.
    EXPECT_EQ(blanks.controls[3].geometry, (SheetRect{5, 80, 340, 20}));
    EXPECT_EQ(blanks.controls[3].tag, 704);

    const QuestionAreaPlan essay = PlanQuestionArea(Question(2, ""), kSubjective, 9);
    ASSERT_EQ(essay.controls.size(), 1u);
    EXPECT_TRUE(essay.multi_line);
    EXPECT_EQ(essay.controls[0].geometry, (SheetRect{5, 17, 340, 158}));
    EXPECT_EQ(essay.controls[0].tag, 901);

    // True/false always gives two controls, whatever the question's count.
    EXPECT_EQ(PlanQuestionArea(Question(2, ""), kTrueFalse, 1).controls.size(), 2u);
}

TEST(SubjectiveScore, TooHighScoresAreRefusedLowerOnesAccepted) {
    // 2.001 is not too high, so a small excess over the maximum passes; only values above it are
    // checked, so -1 passes too.
    EXPECT_TRUE(IsScoreTooHigh(ScoreFromText("2.5"), 2));
    EXPECT_FALSE(IsScoreTooHigh(ScoreFromText("2"), 2));
    EXPECT_FALSE(IsScoreTooHigh(ScoreFromText("2.001"), 2));
    EXPECT_FALSE(IsScoreTooHigh(ScoreFromText("-1"), 2));
    // Leading spaces and trailing text are skipped. Hex is not read, so "0x10" gives 0, but
    // exponents are, so "1e1" gives 10.
    EXPECT_FLOAT_EQ(ScoreFromText(" 1.5分"), 1.5f);
    EXPECT_FLOAT_EQ(ScoreFromText("abc"), 0);
    EXPECT_FLOAT_EQ(ScoreFromText("0x10"), 0);
    EXPECT_FLOAT_EQ(ScoreFromText("1e1"), 10);
    EXPECT_EQ(ScoredGroupCaption(22, "1.50", 2), store::gbk("第 22 题，1.50分/2分"));
}

TEST(Scrolling, WheelStopsAtBothEndsOfTheCanvas) {
    // Viewport 416, page 1000: the page's top runs from 0 to -584.
    EXPECT_EQ(ScrollByWheel(0, 1, 416, 1000, 1), (ScrollPlace{0, 0}));
    // Each wheel notch moves the top by 10: -100 + (-2 × 10) = -120. The bar value is always the
    // top negated.
    EXPECT_EQ(ScrollByWheel(-100, 100, 416, 1000, -2), (ScrollPlace{-120, 120}));
    // -590 is clamped to the lowest top, 416 - 1000 = -584.
    EXPECT_EQ(ScrollByWheel(-580, 580, 416, 1000, -1), (ScrollPlace{-584, 584}));
    EXPECT_EQ(ScrollByWheel(0, 1, 416, 300, -3), (ScrollPlace{0, 0}));
    EXPECT_EQ(TopAfterScrollBar(-10, 30, 10), -30);
}

TEST(Scrolling, ATallerViewportBringsAFloatingBottomDown) {
    // Viewport 416, page 1000; then a viewport of 600 after a resize.
    EXPECT_EQ(ClampScroll(-584, 600, 1000), (ScrollPlace{-400, 400}));
    EXPECT_EQ(ClampScroll(-100, 600, 1000), (ScrollPlace{-100, 100}));
    EXPECT_EQ(ClampScroll(-100, 1200, 1000), (ScrollPlace{0, 0}));  // shorter than the viewport
    EXPECT_EQ(ClampScroll(8, 416, 1000), (ScrollPlace{8, 0}));  // the designed place stays
}

TEST(Scrolling, ANextAnswerOutOfSightIsScrolledIntoView) {
    struct Case {
        int top, item_top, item_height;
        ScrollPlace expected;
    } cases[] = {
        {0, 100, 40, {0, 0}},            // in view: nothing moves
        {0, 400, 40, {-24, 24}},         // below: its bottom edge to the viewport's bottom
        {-300, 100, 40, {-100, 100}},    // above: its top to the viewport's top
        {0, 980, 20, {-584, 584}},       // at the very end: the canvas stops at its end
        {0, 500, 600, {-500, 500}},      // taller than the viewport: its top shows
    };
    for (const Case& c : cases) {
        // Each expected place follows the case's comment; the item at 400 needs -(400 + 40 - 416)
        // = -24.
        EXPECT_EQ(ScrollIntoView(c.top, c.item_top, c.item_height, 416, 1000), c.expected)
            << c.top << " " << c.item_top;
    }
}

TEST(CountdownText, MinutesAndSecondsWithoutLeadingZeros) {
    // 125 seconds is 2 minutes 5 seconds; minutes are never split into hours, so 3600 gives 60.
    EXPECT_EQ(CountdownText(125), "剩余 [2：5]");
    EXPECT_EQ(RemainingTimeText(3600), "剩余时间：60分0秒");
    EXPECT_EQ(RemainingTimeText(1), "剩余时间：0分1秒");
}

TEST(CountdownText, NoRemainingTimeOnceTheTimeIsUp) {
    // 0 while the last tick submits; -1 is what the submission leaves behind.
    for (const int32_t seconds_left : {0, -1, -61}) {
        EXPECT_EQ(RemainingTimeText(seconds_left), "") << seconds_left;
    }
}

}  // namespace
}  // namespace examdesk
