// The editor's render process killed while a question is open: the teacher is
// told what was lost, and the editor takes the question again.
#include <QSignalSpy>
#include <QWebEnginePage>

#include <csignal>

#include "core/question_types.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

using platform::BrowserControl;

class EditorRendererEndTest : public WorkWindowTest {};

TEST_F(EditorRendererEndTest, AKilledEditorSaysWhatWasLostAndTakesTheQuestionAgain) {
    const std::string path = Path("renderer.tk");
    MakeBankFile(path, {{"260101000000_100001", "one", kSingleChoice, "<p>question text</p>"},
                        {"260101000000_100002", "two", kSingleChoice, "<p>second question</p>"}});
    OpenBank(path);
    SelectRow(0);
    BrowserControl& browser = *window().editor->browser;
    const QString first = browser.StoredBodyHtml();
    ASSERT_TRUE(first.endsWith("question</p>") || first.endsWith("text</p>")) << first.toStdString();

    const qint64 pid = browser.page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    QSignalSpy ended(&browser, &BrowserControl::RenderingEnded);
    dialogs_.Clear();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(ended.wait(20000));

    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].caption, "题目内容已丢失");
    EXPECT_EQ(dialogs_.shown()[0].style, store::box::kIconWarning);
    bool answered = false;
    EXPECT_EQ(browser.BodyInnerHtml(&answered), "");
    EXPECT_TRUE(answered) << "the empty editor answers at once";
    EXPECT_EQ(browser.RunProgramScript("document.designMode"), "on");

    // The empty editor cannot be written over the question it held.
    EXPECT_TRUE(window().editor->number->text().isEmpty());
    dialogs_.Clear();
    window().editor->modify->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"你是不是按错了按钮?"});

    // Opening a question from the list shows it, as the box advises (the
    // emptied editor counts as an unsaved change to leave).
    dialogs_.QueueAnswer(store::answer::kYes);
    SelectRow(1);
    const QString second = browser.StoredBodyHtml();
    EXPECT_TRUE(second.startsWith("<p>")) << second.toStdString();
    EXPECT_NE(second, first);
    SelectRow(0);
    EXPECT_EQ(browser.StoredBodyHtml(), first);
}

}  // namespace
}  // namespace qbforge::testing
