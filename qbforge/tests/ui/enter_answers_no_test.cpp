// The real boxes that could throw typed work away or store a file from
// elsewhere: a key pressed by habit answers No.
#include <QMessageBox>

#include "core/chosen_files.h"
#include "core/question_loading.h"
#include "core/question_types.h"
#include "platform/qt_dialogs.h"
#include "store/file_bytes.h"
#include "support/drive_modal.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

using platform::test_support::WhenModalShown;

// Presses Enter where the box has its focus, as the teacher would, in each
// of the boxes that show one after the other; notes their texts.
void PressEnterInTurn(std::vector<QString>& texts, int boxes) {
    // Zero boxes ends the chain: nothing is armed.
    if (boxes == 0) return;
    // Each callback arms the next one before pressing Enter, so the box that follows this one is
    // caught too. With boxes = 2, the first box notes its text, arms for one more, then closes.
    // The second notes its text and arms nothing.
    WhenModalShown([&texts, boxes](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        // For a dialog that is not a QMessageBox, its window title is noted instead.
        texts.push_back(message != nullptr ? message->text() : box->windowTitle());
        PressEnterInTurn(texts, boxes - 1);
        // Enter goes wherever focus is, so the answer depends on which button the box focused.
        QWidget* focused = box->focusWidget();
        QTest::keyClick(focused != nullptr ? focused : box, Qt::Key_Return);
    });
}

class EnterAnswersNoTest : public WorkWindowTest {
protected:
    EditorGroup& editor() { return *window().editor; }
    // Shows real Qt boxes, used only inside the scopes below.
    platform::QtDialogs real_dialogs_;
};

TEST_F(EnterAnswersNoTest, EnterKeepsTheTypedQuestionWhenAnotherRowIsChosen) {
    const std::string path = Path("enter.tk");
    MakeBankFile(path, {{"260101000000_100001", "first", kSingleChoice, "<p>first</p>"},
                        {"260101000000_100002", "second", kSingleChoice, "<p>second</p>"}});
    OpenBank(path);
    SelectRow(0);
    const QString loaded = editor().number->text();
    // Typing marks the editor modified, so leaving the row asks first.
    TypeContent(U("<p>typed</p>"));
    std::vector<QString> texts;
    {
        // Real boxes apply only inside this block; the checks after it run with the fixture's
        // scripted dialogs again.
        platform::ScopedDialogs real(real_dialogs_);
        PressEnterInTurn(texts, 1);
        SelectRow(1);
    }
    EXPECT_EQ(texts, std::vector<QString>{U("你刚才修改了文章内容却没有保存，真的离开吗？")});
    // The number of the loaded question is unchanged: the move to row 1 was refused.
    EXPECT_EQ(editor().number->text(), loaded);
    EXPECT_TRUE(BodyHtml().contains(U("typed")));
    EXPECT_TRUE(window().EditorModified());
}

TEST_F(EnterAnswersNoTest, EnterStoresNoFileNamedFromElsewhere) {
    OpenNewBank("foreign.tk");
    const std::string file = Path("grades.png");
    store::testing::WriteFileBytes(file, "SCORES");
    ChooseType(kSubjective);
    editor().title->setText(U("foreign file"));
    // The image points at a file outside the bank, which makes inserting ask whether to embed it.
    TypeContent(U(("<p><img src=\"" + file + "\"></p>").c_str()));
    std::vector<QString> texts;
    {
        platform::ScopedDialogs real(real_dialogs_);
        // Two boxes are expected: the embed question, then the completion notice.
        PressEnterInTurn(texts, 2);
        editor().insert->click();
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], U(EmbedFileQuestion(file).c_str()));
    EXPECT_EQ(texts[1], U("题目入库完毕！"));
    ASSERT_EQ(window().lists->list->RowCount(), 1);
    const auto question =
        qbforge::LoadQuestion(window().session().bank, window().lists->list->RowRef(0));
    ASSERT_TRUE(question);
    EXPECT_NE(question->content.find("src=\"" + file + "\""), std::string::npos) << question->content;
    // No base64 data means Enter answered No and the file was not embedded.
    EXPECT_EQ(question->content.find("base64"), std::string::npos);
}

}  // namespace
}  // namespace qbforge::testing
