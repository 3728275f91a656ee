// The single-question window over a running exam: answers mirrored into the
// sheet at once, moves through the list, and the scoring of subjective
// answers after the submission.
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include "core/question_list.h"
#include "platform/browser_control.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "platform/tray_icon.h"
#include "store/whole_file.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/caption_group.h"
#include "ui/question_window.h"
#include "ui/subjective_answer_box.h"

namespace examdesk {
namespace {

class QuestionWindowTest : public testing::DemoExam {
protected:
    QuestionWindow* OpenAt(int index) {
        program_->current_question_index = index;
        window().findChild<QPushButton*>("按钮_单题呈现")->click();
        return program_->question_window();
    }

    // The first SheetIndex of a question of `type`.
    int FirstOfType(int32_t type) {
        for (int n = 1; n <= session().QuestionTotal(); ++n) {
            if (QuestionAt(n).first == type) return n;
        }
        return 0;
    }

    void ShowIndex(QuestionWindow* single, int index) {
        single->question_list()->setCurrentRow(index - 1);
    }

    // A paper with two subjective questions of 2 points each, submitted by
    // the button through both warnings.
    void SubmitPaperWithTwoEssays() {
        SeedDemo({{"分值设置", "主观题总分", "4"}});
        ASSERT_TRUE(StartExam());
        dialogs_.QueueAnswer(store::answer::kOk);
        dialogs_.QueueAnswer(store::answer::kOk);
        sheet().SubmitButton()->click();
        ASSERT_TRUE(session().submitted);
    }

    // The single-question window opened by the first essay's button on the
    // submitted sheet, where its score is given.
    QuestionWindow* OpenFirstEssayForScoring() {
        essay_ = FirstOfType(kSubjective);
        qobject_cast<QPushButton*>(sheet().ControlByTag(AnswerTag(essay_, 1)))->click();
        return program_->question_window();
    }
    int essay_ = 0;
};

TEST_F(QuestionWindowTest, AnswersGivenHereReachTheSheetAtOnce) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    Click(AnswerTag(1, 1));  // option A on the sheet
    QuestionWindow* single = OpenAt(1);
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(single->question_list()->count(), 20);
    EXPECT_EQ(single->question_list()->currentRow(), 0);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(single->AnswerControl(101))->isChecked());

    // Option B here: B on the sheet, A no longer.
    qobject_cast<QRadioButton*>(single->AnswerControl(102))->click();
    EXPECT_TRUE(sheet().IsChecked(102));
    EXPECT_FALSE(sheet().IsChecked(101));

    const int multi = FirstOfType(kMultipleChoice);
    ShowIndex(single, multi);
    EXPECT_EQ(program_->current_question_index, multi);
    qobject_cast<QCheckBox*>(single->AnswerControl(AnswerTag(multi, 2)))->click();
    EXPECT_TRUE(sheet().IsChecked(AnswerTag(multi, 2)));

    const int blank = FirstOfType(kFillIn);
    ShowIndex(single, blank);
    auto* edit = qobject_cast<QLineEdit*>(single->AnswerControl(AnswerTag(blank, 1)));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(sheet().BlankText(AnswerTag(blank, 1)), "abc");
    QTest::qWait(500);  // the page paints a little after it is written
    EXPECT_TRUE(single->grab().save(QString::fromStdString(ArtifactPath("question_window.png"))));

    const int essay = FirstOfType(kSubjective);
    ShowIndex(single, essay);
    auto* answer = qobject_cast<QPlainTextEdit*>(single->AnswerControl(AnswerTag(essay, 1)));
    ASSERT_NE(answer, nullptr);
    QTest::keyClicks(answer, "water");
    // A subjective answer reaches the paper when the student pauses.
    auto* box = qobject_cast<SubjectiveAnswerBox*>(answer);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->pause_timer().isActive());
    EXPECT_TRUE(box->pause_timer().Fire());
    EXPECT_EQ(QuestionAt(essay).second->answer, "water");
    EXPECT_FALSE(box->pause_timer().isActive()) << "one hand-over per pause";

    single->close();
    ASSERT_TRUE(testing::WaitUntil([&] { return program_->question_window() == nullptr; }));
    EXPECT_TRUE(window().isVisible());
}

// Says for the life of the scope whether the desktop has a notification area.
class NotificationAreaIs {
public:
    explicit NotificationAreaIs(bool available) { platform::SetNotificationAreaForTests(available); }
    ~NotificationAreaIs() { platform::SetNotificationAreaForTests(std::nullopt); }
};

TEST_F(QuestionWindowTest, StepButtonsDisableThemselvesAtTheEndsOfTheList) {
    NotificationAreaIs tray(true);
    SeedDemo();
    ASSERT_TRUE(StartExam());
    QuestionWindow* single = OpenAt(5);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->question_list()->currentRow(), 4);
    EXPECT_EQ(single->windowTitle(), single->question_list()->item(4)->text());
    auto* next = single->findChild<QPushButton*>("按钮_下一题");
    auto* previous = single->findChild<QPushButton*>("按钮_上一题");
    single->findChild<QPushButton*>("按钮_最后一题")->click();
    next->click();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(single->question_list()->currentRow(), 19);
    single->findChild<QPushButton*>("按钮_第一题")->click();
    EXPECT_TRUE(next->isEnabled());
    previous->click();
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_EQ(single->question_list()->currentRow(), 0);
    single->findChild<QPushButton*>("按钮_置顶")->click();
    EXPECT_TRUE(single->pinned());
    single->ReleasePin();
    EXPECT_FALSE(single->pinned());

    EXPECT_EQ(single->tray_icon()->Tip(), "考试系统!");
    EXPECT_TRUE(single->findChild<QLabel*>("标签_提示")->text().endsWith("3.单击右下角托盘区的\"考\"显示本窗口!"));
    // The countdown runs on real time; a slow machine must not move the
    // second shown.
    session().seconds_left = 30 * 60;
    single->ClockTick();
    EXPECT_EQ(single->StatusText(1), "剩余时间：30分0秒");
    single->showMinimized();
    const auto* hint = FindBox("从右下角打开它！");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text, "恢复窗口可单击右下角的‘考’");
    EXPECT_EQ(hint->timeout_ms, 3000);
    single->close();
}

TEST_F(QuestionWindowTest, SubjectiveScoreAboveTheValueIsRefusedAndTheBoxShowsZero) {
    ASSERT_NO_FATAL_FAILURE(SubmitPaperWithTwoEssays());
    dialogs_.Clear();  // the submission's warnings share the refusal's caption

    const int essay = FirstOfType(kSubjective);
    ASSERT_FLOAT_EQ(QuestionAt(essay).second->value, 2);
    qobject_cast<QPushButton*>(sheet().ControlByTag(AnswerTag(essay, 1)))->click();
    QuestionWindow* single = program_->question_window();
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->subjective_only());
    EXPECT_EQ(single->question_list()->count(), 2);
    EXPECT_TRUE(single->question_list()->item(1)->text().endsWith("E"));
    EXPECT_EQ(single->question_list()->currentRow(), 0);
    EXPECT_TRUE(single->answer_box()->isVisible());
    EXPECT_EQ(single->answer_box()->title(), "答案与评分(满分是 2 分)");
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(single->AnswerControl(AnswerTag(essay, 1)))->isReadOnly());

    QLineEdit* score = single->score_box();
    score->selectAll();
    QTest::keyClicks(score, "2.5");
    single->CommitScore();
    EXPECT_TRUE(BoxShown("警告！"));
    EXPECT_EQ(FindBox("警告！")->text, "你给的分值过大！");
    EXPECT_EQ(score->text(), "0");
    EXPECT_FLOAT_EQ(QuestionAt(essay).second->obtained, 0);

    score->selectAll();
    QTest::keyClicks(score, "2");
    single->CommitScore();
    EXPECT_FLOAT_EQ(QuestionAt(essay).second->obtained, 2);
    EXPECT_EQ(sheet().Group(essay)->Caption().toStdString(),
              "第 " + std::to_string(essay) + " 题，2分/2分");

    // The subjective total adds the given scores to the objective part.
    single->close();
    dialogs_.Clear();
    window().findChild<QPushButton*>("按钮_计算主观题")->click();
    const auto* total = FindBox("你的得分！");
    ASSERT_NE(total, nullptr);
    EXPECT_NE(total->text.find("你的主观题得分为：2，"), std::string::npos) << total->text;
}

// The sheet's caption follows the score box each time the box is left,
// whether or not the student typed: it shows the box's text.
TEST_F(QuestionWindowTest, LeavingTheScoreBoxWritesTheCaptionEvenWithoutTyping) {
    ASSERT_NO_FATAL_FAILURE(SubmitPaperWithTwoEssays());

    QuestionWindow* single = OpenFirstEssayForScoring();
    ASSERT_NE(single, nullptr);
    const int essay = essay_;
    QLineEdit* score = single->score_box();
    const auto leave_score_box = [&] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(score, &out);
    };
    const auto caption = [&](int index) { return sheet().Group(index)->Caption().toStdString(); };

    sheet().Group(essay)->SetCaption("stale");
    sheet().Group(essay + 1)->SetCaption("other");
    leave_score_box();
    EXPECT_EQ(caption(essay), "第 " + std::to_string(essay) + " 题，0分/2分");
    EXPECT_EQ(caption(essay + 1), "other") << "only the shown question's caption";

    score->setText("1.5");
    leave_score_box();
    sheet().Group(essay)->SetCaption("stale");
    leave_score_box();
    EXPECT_EQ(caption(essay), "第 " + std::to_string(essay) + " 题，1.5分/2分");
    EXPECT_FLOAT_EQ(QuestionAt(essay).second->obtained, 1.5f);
    single->close();
}

// The pin gives the window a new native window; the score typed afterwards
// still counts when the student moves on, and a score too high is still
// refused. Driven by the mouse and the keyboard, as the student does it.
TEST_F(QuestionWindowTest, ScoresTypedAfterThePinCountWhenTheStudentMovesOn) {
    SeedDemo({{"分值设置", "主观题总分", "20"}});
    ASSERT_TRUE(StartExam());
    ASSERT_TRUE(SubmitWithTheButton());
    const int essay = FirstOfType(kSubjective);
    ASSERT_FLOAT_EQ(QuestionAt(essay).second->value, 10);
    qobject_cast<QPushButton*>(sheet().ControlByTag(AnswerTag(essay, 1)))->click();
    QuestionWindow* single = program_->question_window();
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(single));
    QListWidget* list = single->question_list();
    auto* pin = single->findChild<QPushButton*>("按钮_置顶");

    const auto type_score_and_move_to = [&](const char* typed, int row) {
        QLineEdit* score = single->score_box();
        QTest::mouseClick(score, Qt::LeftButton);
        score->selectAll();
        QTest::keyClicks(score, typed);
        QWidget* rows = list->viewport();
        QTest::mouseClick(rows, Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        return list->currentRow() == row;
    };

    for (int presses : {1, 2}) {
        SCOPED_TRACE(presses);
        for (int i = 0; i < presses; ++i) {
            QTest::mouseClick(pin, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(single));
        }
        EXPECT_TRUE(single->pinned()) << "pressed once, then twice more";
        ASSERT_TRUE(type_score_and_move_to("7", 1));
        EXPECT_FLOAT_EQ(QuestionAt(essay).second->obtained, 7);
        ASSERT_TRUE(type_score_and_move_to("4", 0));
        EXPECT_FLOAT_EQ(QuestionAt(essay + 1).second->obtained, 4);
        EXPECT_EQ(single->score_box()->text(), "7") << "the first essay's score comes back";

        dialogs_.Clear();
        ASSERT_TRUE(type_score_and_move_to("99", 1));
        const auto* refused = FindBox("警告！");
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->text, "你给的分值过大！");
        EXPECT_FLOAT_EQ(QuestionAt(essay).second->obtained, 7) << "the refused score is not kept";
    }
    single->close();
}

// Closing the window before the submission, with a subjective question shown,
// once wrote "第 n 题，分/v分" onto the sheet from the hidden, empty score box.
TEST_F(QuestionWindowTest, ClosingBeforeTheSubmissionLeavesTheSubjectiveCaptionAlone) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    const int essay = FirstOfType(kSubjective);
    ASSERT_GT(essay, 0);
    const std::string before = sheet().Group(essay)->Caption().toStdString();
    QuestionWindow* single = OpenAt(essay);
    ASSERT_NE(single, nullptr);
    QTest::keyClicks(qobject_cast<QPlainTextEdit*>(single->AnswerControl(AnswerTag(essay, 1))), "x");
    single->findChild<QPushButton*>("按钮_返回主界面")->click();
    ASSERT_TRUE(testing::WaitUntil([&] { return program_->question_window() == nullptr; }));
    EXPECT_EQ(sheet().Group(essay)->Caption().toStdString(), before);
    EXPECT_EQ(QuestionAt(essay).second->answer, "x");
}

TEST_F(QuestionWindowTest, WithoutANotificationAreaTheHintsPointToTheTaskBar) {
    NotificationAreaIs none(false);
    SeedDemo();
    ASSERT_TRUE(StartExam());
    QuestionWindow* single = OpenAt(1);
    ASSERT_NE(single, nullptr);
    const QString hints = single->findChild<QLabel*>("标签_提示")->text();
    EXPECT_TRUE(hints.endsWith("3.本窗口最小化后,单击任务栏上的本窗口即可恢复!")) << hints.toStdString();
    EXPECT_FALSE(hints.contains("托盘"));

    single->showMinimized();
    const auto* hint = FindBox("从任务栏打开它！");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text, "恢复窗口可单击任务栏上的本窗口");
    EXPECT_EQ(hint->timeout_ms, 3000);
    EXPECT_FALSE(BoxShown("从右下角打开它！"));
    single->close();
}

// Boxes that take the keyboard focus while they are open, as a modal box
// does: the control that had it loses it.
class FocusTakingBoxes : public store::ScriptedDialogs {
public:
    explicit FocusTakingBoxes(QWidget* focused) : focused_(focused) {}
    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override {
        const int answer = ScriptedDialogs::Message(text, caption, style, timeout_ms);
        if (focused_) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(focused_, &out);
        }
        return answer;
    }

private:
    QPointer<QWidget> focused_;
};

TEST_F(QuestionWindowTest, TooLargeScoreIsRefusedOnceWhenTheWindowIsClosedByItsFrame) {
    ASSERT_NO_FATAL_FAILURE(SubmitPaperWithTwoEssays());
    QuestionWindow* single = OpenFirstEssayForScoring();
    ASSERT_NE(single, nullptr);
    QLineEdit* score = single->score_box();
    score->selectAll();
    QTest::keyClicks(score, "9");

    FocusTakingBoxes boxes(score);
    platform::ScopedDialogs installed(boxes);
    single->close();  // what the frame's X and Alt+F4 do
    int refusals = 0;
    for (const auto& shown : boxes.shown()) {
        if (shown.caption == "警告！" && shown.text == "你给的分值过大！") ++refusals;
    }
    EXPECT_EQ(refusals, 1);
    EXPECT_FLOAT_EQ(QuestionAt(essay_).second->obtained, 0);
}

// Text as an input method hands it over: whole characters, any plane.
void TypeCharacters(QWidget* control, const QString& text) {
    control->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QCoreApplication::sendEvent(control, &typed);
}

TEST_F(QuestionWindowTest, CharactersGbkCannotHoldStayAsTypedAndReachThePageAsReferences) {
    SeedDemo({{"分值设置", "主观题总分", "4"}});
    ASSERT_TRUE(StartExam());
    const QString blank_text = QString::fromUtf8("x²𠮷");
    const QString essay_text = QString::fromUtf8("答²\n𠮷");
    const std::string references = "&#178;&#134071;";
    const int blank = FirstOfType(kFillIn);
    const int essay = FirstOfType(kSubjective);
    ASSERT_NE(blank, 0);
    ASSERT_NE(essay, 0);

    QuestionWindow* single = OpenAt(blank);
    ASSERT_NE(single, nullptr);
    TypeCharacters(single->AnswerControl(AnswerTag(blank, 1)), blank_text);
    ShowIndex(single, essay);  // moving on
    TypeCharacters(single->AnswerControl(AnswerTag(essay, 1)), essay_text);
    ShowIndex(single, blank);

    // As typed on the sheet and here, wherever the student looks again.
    EXPECT_EQ(qobject_cast<QLineEdit*>(sheet().ControlByTag(AnswerTag(blank, 1)))->text(), blank_text);
    EXPECT_EQ(qobject_cast<QLineEdit*>(single->AnswerControl(AnswerTag(blank, 1)))->text(), blank_text);
    ShowIndex(single, essay);
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(single->AnswerControl(AnswerTag(essay, 1)))->toPlainText(),
              essay_text);
    single->close();

    // In GBK, for the files, as references; never as "?".
    EXPECT_EQ(sheet().BlankText(AnswerTag(blank, 1)), "x" + references);
    EXPECT_EQ(QuestionAt(essay).second->answer, store::gbk("答") + "&#178;\n&#134071;");
    ASSERT_TRUE(SubmitWithTheButton());
    ASSERT_TRUE(PageShown());
    const std::string page = store::ReadWholeFile(
        QUrl(window().browser()->Address()).toLocalFile().toStdString()).value_or("");
    EXPECT_NE(page.find("x" + references), std::string::npos);
    EXPECT_NE(page.find(store::gbk("答") + "&#178;\n&#134071;"), std::string::npos);
    EXPECT_EQ(page.find("x??"), std::string::npos);
}

}  // namespace
}  // namespace examdesk
