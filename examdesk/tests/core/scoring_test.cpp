/*
 * Tests the scoring path on papers built by the fixture. CollectAnswers copies what the sheet
 * shows into each question's answer. ScoreSubmission marks the objective questions, rounds the
 * per-type scores and returns captions, colours, blank marks, subjective buttons and the canvas
 * line. ComputeSubjectiveScore adds up the subjective marks. Sheet controls are found by tag, 100
 * times the question's place on the sheet plus the option or blank number, so 202 is option 2 of
 * question 2. One test reads multiple-choice keys back from a library file to see which stored
 * keys score.
 */
#include "core/scoring.h"

#include <gtest/gtest.h>

#include "core/exam_library_reader.h"
#include "core/paper_builder.h"
#include "store/fake_random_source.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "tests/core/support/library_maker.h"
#include "tests/core/support/map_sheet.h"
#include "tests/core/support/paper_fixture.h"

namespace examdesk {
namespace {

using store::gbk;
using store::GbkToUtf8;
using testing::AddQuestion;
using testing::EmptyPaper;
using testing::MapSheet;
using testing::Question;

// Questions 1 and 2 are single choice (tags 1xx and 2xx), 3 multiple choice, 4 true/false, and 5
// fill-in with three blanks.
TEST(CollectAnswers, ReadsRadiosCheckBoxesAndBlanksByTag) {
    ExamSession session = EmptyPaper();
    AddQuestion(session, kSingleChoice, Question(1, "B", "", "", 4));
    AddQuestion(session, kSingleChoice, Question(1, "C", "", "", 4));
    AddQuestion(session, kMultipleChoice, Question(1, "ABD", "", "", 4));
    AddQuestion(session, kTrueFalse, Question(1, "×", "", "", 2));
    AddQuestion(session, kFillIn, Question(1, "a\tb\tc", "", "", 3));
    session.Slot(kSingleChoice).selected_questions[0].answer = "D";  // set in the question window

    MapSheet sheet;
    sheet.Check(202).Check(203);                 // two radios: the first one counts
    sheet.Check(301).Check(302).Check(304);      // A, B and D
    sheet.Check(402);                            // ×
    sheet.Type(501, " a").Type(503, "c");        // blank 2 left empty
    CollectAnswers(session, sheet);

    EXPECT_EQ(session.Slot(kSingleChoice).selected_questions[0].answer, "D");  // none checked
    EXPECT_EQ(session.Slot(kSingleChoice).selected_questions[1].answer, "B");
    EXPECT_EQ(session.Slot(kMultipleChoice).selected_questions[0].answer, "ABD");
    EXPECT_EQ(session.Slot(kTrueFalse).selected_questions[0].answer, gbk("×"));
    // Blanks are joined by tabs in order; the empty second blank leaves an empty field, and the
    // leading space of " a" is kept.
    EXPECT_EQ(session.Slot(kFillIn).selected_questions[0].answer, " a\t\tc");
}

// Question 1 is marked right even though its key "A " carries a trailing space.
TEST(ScoreSubmission, MarksEveryObjectiveQuestionAndRoundsTypeScores) {
    ExamSession session = EmptyPaper();
    // Single choice: 12.25 in total from right answers worth 6, 6 and 0.25.
    AddQuestion(session, kSingleChoice, Question(6, "A ", "", "", 4));
    AddQuestion(session, kSingleChoice, Question(6, "B", "", "", 4));
    AddQuestion(session, kSingleChoice, Question(0.25f, "C", "", "", 4));
    AddQuestion(session, kSingleChoice, Question(2, "B", "", "", 4));  // nothing checked
    AddQuestion(session, kTrueFalse, Question(1, "√ ", "", "", 2));
    // Fill-in: 7.75 from a full 6, a partial 1.5 of 3 and 0.25 of 1.
    AddQuestion(session, kFillIn, Question(6, "x", "", "", 1));
    AddQuestion(session, kFillIn, Question(3, "a\tb", "", "", 2));
    AddQuestion(session, kFillIn, Question(1, "1\t2\t3\t4", "", "", 4));
    AddQuestion(session, kSubjective, Question(5, "", "", "", 1));
    session.Slot(kSingleChoice).total_score = 40;
    session.Slot(kTrueFalse).total_score = 10;
    session.Slot(kFillIn).total_score = 20;
    session.Slot(kMultipleChoice).total_score = 20;  // no question: becomes 0
    session.Slot(kSubjective).type_score = 9;         // cleared by the submission

    MapSheet sheet;
    sheet.Check(101).Check(202).Check(303);
    sheet.Check(501);  // √ against a key with a space: wrong
    sheet.Type(601, "x");
    sheet.Type(701, "a").Type(702, "B");
    sheet.Type(801, "1").Type(802, "x");
    SubmissionMarks marks = ScoreSubmission(session, sheet);

    EXPECT_TRUE(session.submitted);
    // 12.25 is reported as 12.5 and 7.75 as 8; the objective total 20.5 is the sum of these
    // rounded type scores, 12.5 + 0 + 8.
    EXPECT_EQ(session.Slot(kSingleChoice).type_score, 12.5f);
    EXPECT_EQ(session.Slot(kTrueFalse).type_score, 0.0f);
    EXPECT_EQ(session.Slot(kFillIn).type_score, 8.0f);
    EXPECT_EQ(session.Slot(kSubjective).type_score, 0.0f);
    EXPECT_EQ(session.Slot(kMultipleChoice).total_score, 0);
    EXPECT_EQ(marks.objective_total, 20.5f);
    EXPECT_TRUE(marks.show_subjective_button);
    // Single questions keep their unrounded scores.
    EXPECT_EQ(session.Slot(kFillIn).selected_questions[1].obtained, 1.5f);
    EXPECT_EQ(session.Slot(kFillIn).selected_questions[2].obtained, 0.25f);

    // Only the eight objective questions get captions, and the subjective ninth gets a button (tag
    // 901). Right answers are blue √ with the points, wrong ones red × with the lost points and
    // the key, and fill-ins given partial credit violet ≈ pointing to the paper.
    ASSERT_EQ(marks.questions.size(), 8u);
    struct Expected { int index; Rgb colour; const char* caption; } expected[] = {
        {1, kMarkBlue, "第 1 题  √ [+6]"},
        {2, kMarkBlue, "第 2 题  √ [+6]"},
        {3, kMarkBlue, "第 3 题  √ [+0.25]"},
        {4, kMarkRed, "第 4 题  × [-2]正确答案：B"},
        {5, kMarkRed, "第 5 题   × [-1]正确答案：√ "},
        {6, kMarkBlue, "第 6 题   √ [+6]"},
        {7, kMarkViolet, "第 7 题   ≈ [+1.5]答案见试卷"},
        {8, kMarkViolet, "第 8 题   ≈ [+0.25]答案见试卷"},
    };
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(marks.questions[i].sheet_index, expected[i].index);
        EXPECT_EQ(marks.questions[i].caption_colour, expected[i].colour) << i;
        EXPECT_EQ(GbkToUtf8(marks.questions[i].caption), expected[i].caption);
    }
    // Compared blanks: right ones blue, wrong ones white on red.
    const auto& blanks = marks.questions[6].blanks;
    ASSERT_EQ(blanks.size(), 2u);
    EXPECT_EQ(blanks[0].tag, 701);
    EXPECT_EQ(blanks[0].text_colour, kMarkBlue);
    EXPECT_FALSE(blanks[0].background);
    EXPECT_EQ(blanks[1].text_colour, kMarkWhite);
    EXPECT_EQ(blanks[1].background, kMarkRed);

    ASSERT_EQ(marks.subjective_buttons.size(), 1u);
    EXPECT_EQ(marks.subjective_buttons[0].tag, 901);
    EXPECT_EQ(GbkToUtf8(marks.subjective_buttons[0].caption), "评第(9)题");
    // The canvas total 70 is 40 + 10 + 20; the multiple-choice 20 drops out because that type had
    // no question.
    EXPECT_EQ(GbkToUtf8(marks.canvas_line), "总分（不含主观题）70分,\r\n你得了20.5分");
}

// Older authoring programs stored every byte of a typed multiple-choice key:
// "c, a" became " ,AC". A library made so, read from its file, scores the
// letters ticked; full-width letters are the letters; nothing ticked is
// never right, whatever the key holds.
TEST(ScoreSubmission, AMultipleChoiceKeyScoresTheTickedLettersAndNeverABlankAnswer) {
    // Across the cases, spaces and commas in the key are skipped and lower-case and full-width
    // letters count as their letters. The ticks must equal the key's set of letters exactly, so a
    // missing or extra tick is wrong.
    struct Case {
        std::string key;
        std::vector<int> ticked;  // options
        bool right;
    } cases[] = {
        {" ,AC", {1, 3}, true},
        {" ,AC", {1}, false},
        {" ,AC", {1, 2, 3}, false},
        {gbk("A，c"), {1, 3}, true},
        {"AC", {1, 3}, true},
        // "A" here is the second byte of a Chinese character, no option.
        {"\x81\x41" "C", {1, 3}, false},
        {"\x81\x41" "C", {3}, true},
        {gbk("ＡＣ"), {1, 3}, true},
        {gbk("ＡＣ"), {1}, false},
        {gbk("ａ，ｃ"), {1, 3}, true},
        // Nothing ticked.
        {gbk("ＡＣ"), {}, false},
        {gbk("见解析"), {}, false},
        {" ,", {}, false},
        {"", {}, false},
        {"AC", {}, false},
        {" ,AC", {}, false},
        // No letter in the key: no ticks match it.
        {gbk("见解析"), {1}, false},
        {" ,", {1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        store::testing::ScratchFolder dir;
        const std::string path = dir / "old.edb";
        // Each case writes a library holding one multiple-choice question with this key, worth 3,
        // and loads it through LoadAndSelectQuestions, so scoring sees the key as read from a
        // file.
        ASSERT_TRUE(testing::MakeExamLibrary(path, "pw", {{"n1", kMultipleChoice, 4, c.key, 3, "<p>q</p>", ""}}));
        ExamLibraryReader library;
        ExamSession session = EmptyPaper();
        session.Slot(kMultipleChoice).question_count = 1;
        session.Slot(kMultipleChoice).total_score = 3;
        session.library_path = path;
        session.library_password_in_use = "pw";
        store::FakeRandomSource random;
        ASSERT_EQ(LoadAndSelectQuestions(session, library, "pw", random).status,
                  PaperLoadStatus::kLoaded);
        ASSERT_EQ(session.Slot(kMultipleChoice).selected_questions.size(), 1u);

        MapSheet sheet;
        // Option k of question 1 has tag 100 + k.
        for (int option : c.ticked) sheet.Check(100 + option);
        const SubmissionMarks marks = ScoreSubmission(session, sheet);
        const PaperQuestion& q = session.Slot(kMultipleChoice).selected_questions[0];
        EXPECT_EQ(q.key, c.key);  // shown as stored
        EXPECT_EQ(q.obtained, c.right ? 3.0f : 0.0f) << c.key;
        EXPECT_EQ(marks.questions.at(0).caption_colour, c.right ? kMarkBlue : kMarkRed) << c.key;
    }
}

// All ten blanks are typed right, yet the caption takes the violet ≈ form used for partial credit,
// while the type score still comes out as exactly 1.
TEST(ScoreSubmission, TenRightBlanksOfOnePointAreNotFullButRoundToIt) {
    ExamSession session = EmptyPaper();
    const std::string ten = "1\t2\t3\t4\t5\t6\t7\t8\t9\t10";
    AddQuestion(session, kFillIn, Question(1, ten, "", "", 10));
    MapSheet sheet;
    for (int k = 1; k <= 10; ++k) sheet.Type(100 + k, std::to_string(k));
    SubmissionMarks marks = ScoreSubmission(session, sheet);
    EXPECT_EQ(marks.questions[0].caption_colour, kMarkViolet);
    EXPECT_EQ(GbkToUtf8(marks.questions[0].caption), "第 1 题   ≈ [+1]答案见试卷");
    EXPECT_EQ(session.Slot(kFillIn).type_score, 1.0f);
}

// Subjective 3 + 1.5 = 4.5; the objective part 30 + 7.5 = 37.5 is cut to 37 in the text, and the
// total shown is 37 + 4.5 = 41.5.
TEST(ComputeSubjectiveScore, AddsTheObtainedScoresAndCutsTheObjectivePart) {
    ExamSession session = EmptyPaper();
    AddQuestion(session, kSubjective, Question(5, ""));
    AddQuestion(session, kSubjective, Question(5, ""));
    session.Slot(kSubjective).selected_questions[0].obtained = 3;
    session.Slot(kSubjective).selected_questions[1].obtained = 1.5f;
    session.Slot(kSingleChoice).type_score = 30;
    session.Slot(kFillIn).type_score = 7.5f;
    ScoreBox box = ComputeSubjectiveScore(session);
    EXPECT_EQ(session.Slot(kSubjective).type_score, 4.5f);
    EXPECT_EQ(box.text, "你的客观题得分为：37分，你的主观题得分为：4.5，总计为：41.5分！");
    EXPECT_EQ(box.caption, "你的得分！");
}

}  // namespace
}  // namespace examdesk
