// The editor's page process stopped (as by SIGSTOP, or hung): choosing
// another row asks nothing when nothing was done to the content, and the
// row comes in a new page process at once; when something was typed, the
// teacher is asked, and the answer holds. Nothing waits for the stopped
// process: a wait for it would last the editor's whole content wait (five
// minutes in these tests) and end in the "编辑器没有回应" box.
#include <QTest>
#include <QWebEnginePage>

#include <csignal>

#include "core/question_types.h"
#include "store/running_process.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

constexpr const char* kFirst = "260101000000_100001";
constexpr const char* kSecond = "260101000000_100002";
constexpr const char* kThird = "260101000000_100003";

using store::testing::ProcessRuns;

class StoppedEditorTest : public WorkWindowTest {
protected:
    void SetUp() override {
        const std::string path = Path("three.tk");
        MakeBankFile(path, {{kFirst, "first", kSingleChoice, "<P>first content</P>", "A", 2},
                            {kSecond, "second", kSingleChoice, "<P>second content</P>", "B", 2},
                            {kThird, "third", kSingleChoice, "<P>third content</P>", "C", 2}});
        OpenBank(path);
        SelectRow(RowOf(kFirst));
        ASSERT_EQ(window().editor->number->text(), U(kFirst));
        ASSERT_FALSE(window().EditorModified());
    }

    void TearDown() override {
        // A process a failed test left stopped goes on, so that it can end.
        if (stopped_ > 0) ::kill(static_cast<pid_t>(stopped_), SIGCONT);
    }

    platform::BrowserControl& browser() { return *window().editor->browser; }

    void StopThePage() {
        stopped_ = browser().page()->renderProcessPid();
        ASSERT_GT(stopped_, 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(stopped_), SIGSTOP), 0);
    }

    qint64 stopped_ = 0;
};

TEST_F(StoppedEditorTest, NothingTypedAsksNothingAndTheRowComesInANewProcess) {
    StopThePage();
    EXPECT_FALSE(window().EditorModified());
    SelectRow(RowOf(kSecond));
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_EQ(window().editor->number->text(), U(kSecond));
    EXPECT_TRUE(BodyHtml().contains(U("second content")));
    EXPECT_FALSE(ProcessRuns(stopped_)) << "the stopped page process is ended";
    EXPECT_FALSE(window().EditorModified());
}

TEST_F(StoppedEditorTest, SomethingTypedIsAskedAboutAndTheAnswerHolds) {
    const struct {
        const char* how;
        std::function<void()> type;
    } ways[] = {
        {"pasted", [this] { TypeContent(U("<p>typed</p>")); }},
        {"a key", [this] {
             browser().setFocus();
             QTest::keyClick(browser().focusProxy(), Qt::Key_X);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        SelectRow(RowOf(kFirst));
        ASSERT_EQ(window().editor->number->text(), U(kFirst));
        way.type();
        StopThePage();

        dialogs_.Clear();
        dialogs_.QueueAnswer(store::answer::kNo);
        SelectRow(RowOf(kSecond));
        ASSERT_EQ(dialogs_.shown().size(), 1u);
        EXPECT_EQ(dialogs_.shown()[0].caption, "没有保存，是否离开？");
        EXPECT_EQ(window().editor->number->text(), U(kFirst)) << "nothing loaded";

        dialogs_.Clear();
        dialogs_.QueueAnswer(store::answer::kYes);
        SelectRow(RowOf(kThird));
        ASSERT_EQ(dialogs_.shown().size(), 1u);
        EXPECT_EQ(dialogs_.shown()[0].caption, "没有保存，是否离开？");
        EXPECT_EQ(window().editor->number->text(), U(kThird));
        EXPECT_TRUE(BodyHtml().contains(U("third content")));
        EXPECT_FALSE(ProcessRuns(stopped_));
        EXPECT_FALSE(window().EditorModified());
    }
}

}  // namespace
}  // namespace qbforge::testing
