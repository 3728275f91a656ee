/*
 * Checks PlanAnswerSheet and NextAnswerTag against exact sheet geometry, captions, colours and
 * tags. Sessions are built from an empty paper with AddQuestion, planned, then compared field by
 * field. Questions are numbered across all types, and a closing group with the submit button
 * always ends the plan.
 */
#include "core/sheet_layout.h"

#include <gtest/gtest.h>

#include "store/gbk.h"
#include "tests/core/support/paper_fixture.h"

namespace examdesk {
namespace {

using testing::AddQuestion;
using testing::Question;

// Builds a question whose answer is "A" with `keycount` options or blanks, so tests vary only the
// count and the score.
PaperQuestion WithOptions(int keycount, float value = 2) {
    return Question(value, "A", "", "", keycount);
}

TEST(SheetLayout, EmptyPaperHasOnlyTheClosingGroupAtTop40) {
    const SheetPlan plan = PlanAnswerSheet(testing::EmptyPaper());
    EXPECT_TRUE(plan.headings.empty());
    ASSERT_EQ(plan.groups.size(), 1u);
    const SheetGroupPlan& closing = plan.groups[0];
    // With no questions the closing group starts at top 40, so sheet_bottom is 40 + 40 + 20 = 100
    // and page_height adds 50 more, giving 150.
    EXPECT_EQ(closing.geometry, (SheetRect{8, 40, 245, 40}));
    EXPECT_EQ(closing.caption, store::gbk("题目答完再交卷。"));
    EXPECT_EQ(closing.background, kSheetBlack);
    EXPECT_TRUE(closing.tag.empty());
    ASSERT_EQ(closing.controls.size(), 1u);
    EXPECT_EQ(closing.controls[0].tag, kSubmitButtonTag);
    EXPECT_EQ(closing.controls[0].geometry, (SheetRect{60, 11, 122, 22}));
    EXPECT_EQ(plan.sheet_bottom, 100);
    EXPECT_EQ(plan.page_height, 150);
}

TEST(SheetLayout, SevenOptionsWrapAfterFiveColumns) {
    ExamSession session = testing::EmptyPaper();
    AddQuestion(session, kSingleChoice, WithOptions(7));
    const SheetPlan plan = PlanAnswerSheet(session);
    const SheetGroupPlan& group = plan.groups[0];
    std::vector<int> lefts, tops;
    for (const auto& c : group.controls) {
        lefts.push_back(c.geometry.left);
        tops.push_back(c.geometry.top);
    }
    // Option columns step by 45 from left 5, so the sixth option wraps back to left 5 on a second
    // row.
    EXPECT_EQ(lefts, (std::vector<int>{5, 50, 95, 140, 185, 5, 50}));
    // Rows step by 21, and the group height equals the last row's top plus 21: 38 + 21 = 59.
    EXPECT_EQ(tops, (std::vector<int>{17, 17, 17, 17, 17, 38, 38}));
    EXPECT_EQ(group.geometry.height, 59);
    // The group tag pairs a per-type number with the last control's tag, which is question number
    // × 100 + option count, so question 1 with seven options gives 107.
    EXPECT_EQ(group.tag, "1|107");
    EXPECT_EQ(group.controls[6].caption, "G");
    EXPECT_EQ(group.caption, store::gbk("第 1 题：（2分）"));
    EXPECT_EQ(group.caption_colour, kSheetRed);
}

TEST(SheetLayout, FourBlanksWrapAfterThreeColumns) {
    ExamSession session = testing::EmptyPaper();
    AddQuestion(session, kFillIn, WithOptions(4, 2.5f));
    const SheetPlan plan = PlanAnswerSheet(session);
    const SheetGroupPlan& group = plan.groups[0];
    ASSERT_EQ(group.controls.size(), 4u);
    // Blanks step by 80 from left 5 and their rows by 25, so the fourth blank wraps to top 42.
    EXPECT_EQ(group.controls[0].geometry, (SheetRect{5, 17, 77, 20}));
    EXPECT_EQ(group.controls[1].geometry.left, 85);
    EXPECT_EQ(group.controls[2].geometry.left, 165);
    EXPECT_EQ(group.controls[3].geometry, (SheetRect{5, 42, 77, 20}));
    EXPECT_EQ(group.caption, store::gbk("第 1 题：（2.5分）"));
    EXPECT_EQ(group.caption_colour, kSheetGreen);
}

// Twenty single-choice questions, then one each of the other three types, give four headings and
// 24 groups. That is 23 questions plus the closing group, and fill-in has no heading because it
// has no questions.
TEST(SheetLayout, IndexRunsAcrossTypesAndTypesWithoutQuestionsVanish) {
    ExamSession session = testing::EmptyPaper();
    for (int i = 0; i < 20; ++i) AddQuestion(session, kSingleChoice, WithOptions(4));
    AddQuestion(session, kMultipleChoice, WithOptions(3));
    AddQuestion(session, kTrueFalse, WithOptions(9));
    AddQuestion(session, kSubjective, WithOptions(1, 10));
    session.Slot(kSingleChoice).total_score = 40;
    session.Slot(kSubjective).total_score = 10;
    const SheetPlan plan = PlanAnswerSheet(session);

    ASSERT_EQ(plan.headings.size(), 4u);
    EXPECT_EQ(plan.headings[0].text, store::gbk("[单选题]（40分）"));
    EXPECT_EQ(plan.headings[3].text, store::gbk("[主观题]（10分）"));
    EXPECT_EQ(plan.headings[0].y, 10);
    ASSERT_EQ(plan.groups.size(), 24u);

    const SheetGroupPlan& multi = plan.groups[20];
    EXPECT_EQ(multi.caption.substr(0, 8), store::gbk("第 21 题"));
    EXPECT_EQ(multi.controls[0].tag, 2101);
    EXPECT_EQ(multi.controls[1].tag, 2102);
    EXPECT_EQ(multi.controls[0].kind, AnswerKind::kCheck);
    EXPECT_EQ(multi.caption_colour, kSheetViolet);
    // The multiple-choice heading follows the last single-choice group directly.
    EXPECT_EQ(plan.headings[1].y, plan.groups[19].geometry.top + plan.groups[19].geometry.height + 4);

    const SheetGroupPlan& judge = plan.groups[21];
    // A true/false group always gets exactly two controls, √ and ×, even though this question was
    // given a keycount of 9.
    ASSERT_EQ(judge.controls.size(), 2u);  // whatever its keycount
    EXPECT_EQ(judge.controls[0].caption, store::gbk("√"));
    EXPECT_EQ(judge.controls[1].caption, store::gbk("×"));
    EXPECT_EQ(judge.tag, "3|2202");
    EXPECT_EQ(judge.caption_colour, kSheetBlue);

    const SheetGroupPlan& essay = plan.groups[22];
    ASSERT_EQ(essay.controls.size(), 1u);
    EXPECT_EQ(essay.controls[0].kind, AnswerKind::kButton);
    // A subjective question gets a single button instead of answer controls, and its group height
    // stays at a fixed 40.
    EXPECT_EQ(essay.controls[0].geometry, (SheetRect{85, 11, 72, 22}));
    EXPECT_EQ(essay.controls[0].caption, store::gbk("做第[23]题"));
    EXPECT_EQ(essay.geometry.height, 40);
    EXPECT_EQ(essay.tag, "7|2301");

    const SheetGroupPlan& closing = plan.groups[23];
    // The closing group sits 30 below the usual 4-pixel gap after the last question.
    EXPECT_EQ(closing.geometry.top, essay.geometry.top + 40 + 4 + 30);
    EXPECT_EQ(plan.sheet_bottom, closing.geometry.top + 40 + 20);
    EXPECT_EQ(plan.page_height, plan.sheet_bottom + 50);
}

TEST(SheetLayout, EnterKeyMovesThroughOptionsThenToTheNextQuestion) {
    // Each tag is "type number|last control tag". From any control, Enter moves to the next number
    // unless that control is the last one in its question. The last control goes to the next
    // tagged question's x01. The empty closing tag and any tag not found in the list both yield
    // nullopt.
    const std::vector<std::string> tags = {"1|104", "5|202", "7|301", ""};
    struct Case {
        const char* tag;
        std::optional<int> next;
    };
    const Case cases[] = {
        {"101", 102}, {"103", 104}, {"104", 201},  // last option -> first blank
        {"201", 202}, {"202", 301},                // last blank -> subjective button
        {"301", std::nullopt},                     // closing group has no tag
        {"88888888", std::nullopt}, {"0", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(NextAnswerTag(tags, c.tag), c.next) << c.tag;
}

}  // namespace
}  // namespace examdesk
