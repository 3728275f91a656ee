// The real boxes of the exam client stand above the window they are shown
// for: the exam window's own, and the single-question window's while it is
// kept on top (a box without an owner opened behind it).
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "platform/installed_dialogs.h"
#include "platform/qt_dialogs.h"
#include "support/drive_modal.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/question_window.h"

namespace examdesk {
namespace {

using platform::test_support::ClickButtonWithText;
using platform::test_support::WhenModalShown;

class BoxOwnerTest : public testing::DemoExam {
protected:
    // The next real box: whose it is and what it says; answered with `press`.
    void NoteNextBox(const QString& press) {
        WhenModalShown([this, press](QWidget* box) {
            owner_ = box->windowHandle()->transientParent();
            text_ = static_cast<QMessageBox*>(box)->text();
            ClickButtonWithText(box, press);
        });
    }

    static void Activate(QWidget* window) {
        window->activateWindow();
        QApplication::processEvents();
    }

    platform::QtDialogs real_dialogs_;
    QWindow* owner_ = nullptr;
    QString text_;
};

TEST_F(BoxOwnerTest, SubmitWarningBelongsToTheExamWindow) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    Activate(&window());
    platform::ScopedDialogs real(real_dialogs_);
    NoteNextBox(QString::fromUtf8("取消"));
    sheet().SubmitButton()->click();
    EXPECT_EQ(owner_, window().windowHandle());
    EXPECT_FALSE(text_.isEmpty());
    EXPECT_FALSE(session().submitted);
}

TEST_F(BoxOwnerTest, BoxOfThePinnedSingleQuestionWindowStandsAboveIt) {
    SeedDemo({{"分值设置", "主观题总分", "4"}});
    ASSERT_TRUE(StartExam());
    ASSERT_TRUE(SubmitWithTheButton());
    int essay = 0;
    for (int n = 1; n <= session().QuestionTotal() && essay == 0; ++n) {
        if (QuestionAt(n).first == kSubjective) essay = n;
    }
    ASSERT_GT(essay, 0);
    qobject_cast<QPushButton*>(sheet().ControlByTag(AnswerTag(essay, 1)))->click();
    QuestionWindow* single = program_->question_window();
    ASSERT_NE(single, nullptr);
    single->findChild<QPushButton*>("按钮_置顶")->click();
    ASSERT_TRUE(single->pinned());
    Activate(single);

    platform::ScopedDialogs real(real_dialogs_);
    NoteNextBox(QString::fromUtf8("确定"));
    single->score_box()->setText("9");
    single->score_box()->setModified(true);
    single->CommitScore();
    EXPECT_EQ(text_, QString::fromUtf8("你给的分值过大！"));
    EXPECT_EQ(owner_, single->windowHandle());
    single->close();
}

}  // namespace
}  // namespace examdesk
