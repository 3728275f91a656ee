// Only the student's own choices end an exam: a box over a minimised or
// hidden window never ends the program, and closing the exam window while
// the paper is out asks first.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/boxes_never_end_program.h"
#include "platform/installed_dialogs.h"
#include "platform/tray_icon.h"
#include "store/whole_file.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/question_window.h"

namespace examdesk {
namespace {

constexpr int kStillRunning = 42;

class ProgramEndTest : public testing::DemoExam {
protected:
    // The result lines of the log: each ends in CR LF, and so does the log
    // (the header's line ends stand around the lines).
    size_t LoggedLines() const {
        const std::string log = store::ReadWholeFile(dir_ / "成绩.csv").value_or("");
        size_t lines = 0;
        for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) {
            ++lines;
        }
        return lines == 0 ? 0 : lines - 1;
    }
};

// The timed box "从右下角打开它！" has no owner to show over (the single window
// minimised, the exam window hidden); closing it, by 确定 or by its time, once
// made Qt end the program. Run inside the program's real event loop with the
// real boxes, as on the desktop.
class MinimisedSingleWindow : public ProgramEndTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MinimisedSingleWindow, TheBoxOverItNeverEndsTheProgram) {
    const bool answered = GetParam();
    platform::KeepBoxesFromEndingProgram();
    platform::SetNotificationAreaForTests(true);  // the box that names the '考'
    ASSERT_TRUE(QApplication::quitOnLastWindowClosed());
    SeedDemo();
    ASSERT_TRUE(StartExam());
    window().findChild<QPushButton*>("按钮_单题呈现")->click();
    QuestionWindow* single = program_->question_window();
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(single));

    QObject scenario;  // the steps go with the test
    bool box_shown = false;
    bool submitted = false;
    QTimer::singleShot(0, &scenario, [&] {
        platform::SetDialogs(nullptr);  // the real timed box
        QTimer::singleShot(200, &scenario, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box_shown = box != nullptr && box->windowTitle() == "从右下角打开它！";
            if (box_shown && answered) box->buttons().first()->click();
        });
        single->showMinimized();
        platform::SetDialogs(&dialogs_);
        // Back in the event loop: an end that the box's closing asked for
        // would come before this.
        QTimer::singleShot(100, &scenario, [&] {
            single->showNormal();
            single->close();
            submitted = SubmitWithTheButton();
            QCoreApplication::exit(kStillRunning);
        });
    });
    EXPECT_EQ(QApplication::exec(), kStillRunning);
    platform::SetDialogs(&dialogs_);
    platform::SetNotificationAreaForTests(std::nullopt);
    EXPECT_TRUE(box_shown);
    EXPECT_TRUE(submitted);
    EXPECT_EQ(LoggedLines(), 1u);
    EXPECT_TRUE(exit_codes_.empty());
}

INSTANTIATE_TEST_SUITE_P(AnsweredOrTimedOut, MinimisedSingleWindow, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Answered" : "ClosedByItsTime"; });

TEST_F(ProgramEndTest, ClosingTheExamWindowDuringTheExamAsksBeforeLeaving) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    QPointer<ExamWindow> exam = &window();

    // No: the exam goes on, answers and clock included.
    Click(AnswerTag(1, 1));
    dialogs_.QueueAnswer(store::answer::kNo);
    EXPECT_FALSE(exam->close());
    const auto* asked = FindBox("离开考试？");
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->text, "试卷还没有交，确定要离开考试吗？\n离开后这次考试不交卷，也不记成绩。");
    EXPECT_EQ(asked->style, store::box::kIconQuestion + store::box::kYesNo +
                                store::box::kDefaultButton2);
    EXPECT_TRUE(exam->isVisible());
    EXPECT_TRUE(exam->countdown_timer()->isActive());
    EXPECT_EQ(sheet().CheckedRadioTag(1), AnswerTag(1, 1));

    // A box closed without an answer is a No too.
    dialogs_.QueueAnswer(store::answer::kTimedOut);
    EXPECT_FALSE(exam->close());
    EXPECT_TRUE(exam->isVisible());

    // Yes: the window goes; nothing is submitted or logged.
    dialogs_.QueueAnswer(store::answer::kYes);
    EXPECT_TRUE(exam->close());
    EXPECT_TRUE(testing::WaitUntil([&] { return exam.isNull(); }));
    EXPECT_FALSE(session().submitted);
    EXPECT_FALSE(store::FileExists(dir_ / "成绩.csv"));
}

TEST_F(ProgramEndTest, TheExamWindowClosesWithoutAQuestionWhenNothingCanBeLost) {
    SeedDemo();
    // Before 开始!: no paper yet.
    MakeProgram().OpenStartWindow();
    ASSERT_TRUE(testing::WaitUntil([&] { return program_->exam_window() != nullptr; }));
    EXPECT_TRUE(window().close());
    EXPECT_EQ(FindBox("离开考试？"), nullptr);

    // After the submission: the result is in.
    ASSERT_TRUE(StartExam());
    ASSERT_TRUE(SubmitWithTheButton());
    EXPECT_TRUE(window().close());
    EXPECT_EQ(FindBox("离开考试？"), nullptr);
}

}  // namespace
}  // namespace examdesk
