// A question that does not reach the editor: its row held by another
// program, or its content arriving after the editor stopped waiting. The
// teacher is told, and nothing the editor then holds is saved over the row.
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "core/bank_fault.h"
#include "core/question_loading.h"
#include "core/question_types.h"
#include "tests/core/bank_access.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

using platform::BrowserControl;

constexpr const char* kFirst = "260101000000_100001";
constexpr const char* kSecond = "260101000000_100002";

class LoadFailureTest : public WorkWindowTest {
protected:
    void TearDown() override {
        browser().set_content_timeout_ms(BrowserControl::kContentTimeoutMs);
        for (const QWebEngineScript& script : browser().page()->scripts().find(kSlowScript)) {
            browser().page()->scripts().remove(script);
        }
        // A page left busy by a test answers before the next test starts.
        browser().RunProgramScript("1", 60000);
    }

    EditorGroup& editor() { return *window().editor; }
    BrowserControl& browser() { return *editor().browser; }

    // Two questions whose stored bytes any rewrite by the editor would
    // change (upper-case tags, a real-number score).
    std::string OpenTwoQuestions() {
        const std::string path = Path("two.tk");
        MakeBankFile(path, {{kFirst, "first", kSingleChoice, "<P>first</P>", "A", 2.5},
                            {kSecond, "second", kSingleChoice, "<P>arrives late</P>", "B", 2.5}});
        OpenBank(path);
        return path;
    }

    // The row as SQL literals: what a save would change.
    std::string Row(const std::string& number) {
        auto statement = window().session().bank.Prepare(
            "SELECT quote(type) || quote(key) || quote(keycount) || quote(title) || quote(value) "
            "|| quote(content) || quote(other1) FROM t_question WHERE number = ?",
            {number});
        return statement && statement->Step() ? statement->Bytes(0) : "<none>";
    }

    // Makes the page take `ms` to take in any content holding `text`, as a
    // very large question does, while the page answers everything else at
    // once. Lives in the editor's own script world, where the content is
    // put in, for every document from now until the test ends.
    void SlowToTakeIn(const char* text, int ms) {
        QWebEngineScript slow;
        slow.setName(kSlowScript);
        slow.setSourceCode(QString("(function () {"
                                   "  var insert = Range.prototype.insertNode;"
                                   "  Range.prototype.insertNode = function (node) {"
                                   "    if (node.textContent.indexOf('%1') >= 0) {"
                                   "      var until = Date.now() + %2;"
                                   "      while (Date.now() < until) {}"
                                   "    }"
                                   "    return insert.call(this, node);"
                                   "  };"
                                   "})();")
                               .arg(text)
                               .arg(ms));
        slow.setInjectionPoint(QWebEngineScript::DocumentCreation);
        slow.setWorldId(QWebEngineScript::ApplicationWorld);
        slow.setRunsOnSubFrames(false);
        browser().page()->scripts().insert(slow);
    }

    static constexpr const char* kSlowScript = "slow to take in";
};

TEST_F(LoadFailureTest, AQuestionHeldByAnotherProgramLoadsNothingAndIsNotOverwritten) {
    const std::string path = OpenTwoQuestions();
    SelectRow(RowOf(kFirst));
    ASSERT_EQ(editor().number->text(), U(kFirst));
    const std::string stored = Row(kSecond);
    window().session().bank.Commit();  // the reads above end
    {
        BankWriter other(path);
        ASSERT_TRUE(other.holds());
        SelectRow(RowOf(kSecond));
    }
    ASSERT_EQ(Texts(), std::vector<std::string>{"题目没有载入，" + BankFaultReason(BankFault::kBusy)});
    EXPECT_EQ(dialogs_.shown()[0].caption, "载入失败！");
    EXPECT_EQ(dialogs_.shown()[0].style, store::box::kIconError);
    // Nothing of either question stays to be saved as the held one.
    EXPECT_TRUE(editor().number->text().isEmpty());
    EXPECT_TRUE(editor().key->text().isEmpty());
    EXPECT_FALSE(BodyHtml().contains(U("first")));
    EXPECT_FALSE(window().EditorModified());

    // The other program is gone; 修改本题 has no question to write.
    dialogs_.Clear();
    editor().key->setText("C");
    editor().modify->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"你是不是按错了按钮?"});
    EXPECT_EQ(Row(kSecond), stored);

    // Chosen again, it loads.
    SelectRow(RowOf(kFirst));
    SelectRow(RowOf(kSecond));
    EXPECT_EQ(editor().number->text(), U(kSecond));
    EXPECT_TRUE(BodyHtml().contains(U("arrives late")));
}

TEST_F(LoadFailureTest, AQuestionArrivingAfterTheWaitIsNeverSavedOverItsRow) {
    OpenTwoQuestions();
    SelectRow(RowOf(kFirst));
    const std::string stored = Row(kSecond);
    constexpr int kWaitMs = 500;
    SlowToTakeIn("arrives late", 6 * kWaitMs);
    browser().set_content_timeout_ms(kWaitMs);
    dialogs_.Clear();
    SelectRow(RowOf(kSecond));
    ASSERT_EQ(Texts(), std::vector<std::string>{kEditorNoAnswerLoad});
    // Let everything arrive that is still on its way.
    browser().RunProgramScript("1", 60000);
    browser().set_content_timeout_ms(BrowserControl::kContentTimeoutMs);

    for (QPushButton* button : {editor().modify, editor().insert}) {
        dialogs_.Clear();
        button->click();
        EXPECT_EQ(Texts(), std::vector<std::string>{kEditorLeftDocument}) << button->text().toStdString();
    }
    EXPECT_EQ(Row(kSecond), stored);
    EXPECT_EQ(window().lists->list->RowCount(), 2);
    EXPECT_TRUE(editor().number->text().isEmpty());

    // A cleared page is a new question again.
    dialogs_.Clear();
    editor().clear_page->click();
    editor().title->setText(U("new"));
    editor().key->setText("A");
    TypeContent(U("<p>new</p>"));
    editor().insert->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    EXPECT_EQ(Row(kSecond), stored);
}

}  // namespace
}  // namespace qbforge::testing
