// A subjective answer typed in the single-question window: no keystroke
// copies the whole answer into the paper (a 1 MB answer made every key lag),
// yet nothing typed is lost: the answer reaches the paper when the student
// pauses, moves to another question, closes the window, or the countdown
// hands the paper in mid-sentence.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "tests/ui/support/demo_exam.h"
#include "ui/question_window.h"
#include "ui/submission_flow.h"
#include "ui/subjective_answer_box.h"

namespace examdesk {
namespace {

class SubjectiveAnswerTest : public testing::DemoExam {
protected:
    // The single-question window at the first subjective question.
    QPlainTextEdit* OpenEssay() {
        for (int n = 1; n <= session().QuestionTotal() && essay_ == 0; ++n) {
            if (QuestionAt(n).first == kSubjective) essay_ = n;
        }
        if (essay_ == 0) return nullptr;
        program_->current_question_index = essay_;
        single_ = program_->OpenQuestionWindow();
        return single_ ? qobject_cast<QPlainTextEdit*>(single_->AnswerControl(AnswerTag(essay_, 1)))
                       : nullptr;
    }
    const std::string& Answer() { return QuestionAt(essay_).second->answer; }

    int essay_ = 0;
    QuestionWindow* single_ = nullptr;
};

TEST_F(SubjectiveAnswerTest, TypedAnswerReachesThePaperOnEveryWayOut) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    QPlainTextEdit* box = OpenEssay();
    ASSERT_NE(box, nullptr);

    // Keystrokes alone leave the paper as it was.
    QTest::keyClicks(box, "ab");
    EXPECT_EQ(Answer(), "");
    // A pause hands it on.
    auto* typed = qobject_cast<SubjectiveAnswerBox*>(box);
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->pause_timer().Fire());
    EXPECT_EQ(Answer(), "ab");

    // Moving to another question at once.
    QTest::keyClicks(box, "c");
    const int row = single_->question_list()->currentRow();
    single_->question_list()->setCurrentRow(row == 0 ? 1 : 0);
    EXPECT_EQ(Answer(), "abc");

    // Back at the question the answer is there to go on with; closing the
    // window at once keeps what was typed.
    single_->question_list()->setCurrentRow(row);
    box = qobject_cast<QPlainTextEdit*>(single_->AnswerControl(AnswerTag(essay_, 1)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->toPlainText(), "abc");
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "d");
    single_->close();
    EXPECT_EQ(Answer(), "abcd");
}

TEST_F(SubjectiveAnswerTest, CountdownInMidSentenceSubmitsWhatWasTyped) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    QPlainTextEdit* box = OpenEssay();
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, "water boils");
    session().seconds_left = 1;
    dialogs_.QueueInput("李四");
    window().submission().CountdownTick();
    ASSERT_TRUE(session().submitted);
    EXPECT_EQ(Answer(), "water boils");
}

TEST(SubjectiveAnswerBox, HandsItsTextOnOnceForEachChange) {
    SubjectiveAnswerBox box(QString::fromUtf8("水"), nullptr);
    std::vector<QString> handed;
    box.SetCommit([&](const QString& text) { handed.push_back(text); });
    box.CommitPending();  // nothing typed yet
    EXPECT_TRUE(handed.empty());
    box.insertPlainText("x");
    EXPECT_TRUE(box.pending());
    box.CommitPending();
    box.CommitPending();
    EXPECT_EQ(handed, std::vector<QString>{QString::fromUtf8("x水")});
    EXPECT_FALSE(box.pending());
}

}  // namespace
}  // namespace examdesk
