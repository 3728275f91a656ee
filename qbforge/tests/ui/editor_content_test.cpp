// What the question editor's content goes through: large questions that the
// page needs seconds for, markup pasted from elsewhere, clearing, undo and
// redo of inserted pictures and attachments, and cancelled inserts.
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "core/question_loading.h"
#include "core/question_types.h"
#include "platform/busy_pointer.h"
#include "screen_capture_test_support.h"
#include "store/whole_file.h"
#include "tests/core/bank_fixture.h"
#include "ui/screen_capture_window.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

using platform::BrowserControl;

class EditorContentTest : public WorkWindowTest {
protected:
    void TearDown() override {
        browser().set_content_timeout_ms(kPatientContentTimeoutMs);
        // A page left busy by a test answers before the next test starts.
        Own("1", 60000);
        QApplication::clipboard()->clear();
    }

    BrowserControl& browser() { return *window().editor->browser; }

    // Runs `script` in the editor's own script world, where the program's
    // calls run (the page's own scripts are off in the editor), and waits
    // for its value; invalid when it did not answer within `timeout_ms`.
    QVariant Own(const QString& script, int timeout_ms = 1000) {
        return browser().RunProgramScript(script, timeout_ms);
    }

    // A bank whose one question begins in italics.
    void OpenBankWithStyledQuestion() {
        const std::string path = Path("styled.tk");
        MakeBankFile(path, {{"260101000000_100001", "styled", kSingleChoice,
                             "<p><i>italic start</i> rest</p>"}});
        OpenBank(path);
    }
    EditorGroup& editor() { return *window().editor; }

    // Keeps the page's script thread busy for `ms` from now, as laying out
    // or serialising a very large question does. Not waited for.
    void KeepPageBusy(int ms) {
        browser().page()->runJavaScript(
            QString("var until = Date.now() + %1; while (Date.now() < until) {}").arg(ms),
            QWebEngineScript::ApplicationWorld);
    }

    std::string StoredContent(const std::string& number) {
        const auto question = qbforge::LoadQuestion(window().session().bank, testing::RowOf(window().session().bank, number));
        return question ? question->content : std::string("(no row)");
    }

    // The body as the editor saves it (stored tag form), as UTF-8.
    std::string Body() { return browser().StoredBodyHtml().toStdString(); }

    // The marks that handlers of the content would leave on the document.
    QVariant RanMarks() {
        return Own("Object.keys(document.documentElement.dataset).join(',')");
    }

    void PutHtmlOnClipboard(const QString& html, const QString& text) {
        auto* data = new QMimeData;
        data->setHtml(html);
        data->setText(text);
        QApplication::clipboard()->setMimeData(data);
    }
    void PressPasteButton() { editor().toolbar->Button(29)->trigger(); }
    void Undo() { editor().toolbar->Button(30)->trigger(); }
    void Redo() { editor().toolbar->Button(31)->trigger(); }
};

TEST_F(EditorContentTest, ATwoMegabyteQuestionSavesAtTheFirstClickAndReadsBackByteForByte) {
    OpenNewBank("large.tk");
    std::string content;
    for (int line = 0; content.size() < 2u * 1024 * 1024; ++line) {
        content += "<p>第" + std::to_string(line) + "行 large question text</p>";
    }
    const std::string number = InsertQuestion(kSubjective, "large", "", U(content.c_str()));
    EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    ASSERT_FALSE(number.empty());
    const std::string stored = StoredContent(number);
    EXPECT_EQ(stored.size(), store::gbk(content).size());
    EXPECT_TRUE(stored == store::gbk(content)) << "the stored content differs";

    // Loaded again, the editor holds the same bytes, unchanged.
    SelectRow(0);
    EXPECT_TRUE(platform::ToGbk(browser().StoredBodyHtml()) == stored);
    EXPECT_FALSE(window().EditorModified());
}

TEST_F(EditorContentTest, APageBusyForSecondsIsWaitedForUnderTheBusyPointer) {
    OpenNewBank("busy.tk");
    editor().title->setText(U("busy"));
    editor().key->setText("A");
    TypeContent(U("<p>while the page was busy</p>"));
    bool busy_pointer_shown = false;
    QTimer look;  // ends with the test, whenever the save returns
    look.setSingleShot(true);
    QObject::connect(&look, &QTimer::timeout,
                     [&] { busy_pointer_shown = platform::BusyPointer::Showing(); });
    look.start(500);
    KeepPageBusy(2500);
    editor().insert->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    EXPECT_TRUE(busy_pointer_shown);
    EXPECT_FALSE(platform::BusyPointer::Showing());
    ASSERT_EQ(window().lists->list->RowCount(), 1);
    EXPECT_EQ(StoredContent(window().lists->list->CellGbk(0, QuestionList::kNumberColumn)),
              "<p>while the page was busy</p>");
}

TEST_F(EditorContentTest, AnEditorThatDoesNotAnswerSavesNothingAndSaysSo) {
    const std::string path = Path("silent.tk");
    MakeBankFile(path, {{"260101000000_100001", "kept", kSingleChoice, "<p>stored</p>"}});
    OpenBank(path);
    SelectRow(0);
    TypeContent(U("<p>edited</p>"));
    // The page stays busy well past the bound of the read, and no longer.
    constexpr int kReadBoundMs = 300;
    browser().set_content_timeout_ms(kReadBoundMs);
    for (QPushButton* button : {editor().insert, editor().modify}) {
        dialogs_.Clear();
        KeepPageBusy(3 * kReadBoundMs);
        button->click();
        EXPECT_EQ(Texts(), std::vector<std::string>{kEditorNoAnswerSave}) << button->text().toStdString();
        EXPECT_EQ(dialogs_.shown()[0].caption, kEditorNoAnswerCaption);
        Own("1", 60000);
    }
    EXPECT_EQ(window().lists->list->RowCount(), 1);
    EXPECT_EQ(StoredContent("260101000000_100001"), "<p>stored</p>");
    EXPECT_TRUE(window().EditorModified());
}

// Markup from a web page, with everything that could run in the editor or in
// a student's paper, and what a question really wants from it.
constexpr const char* kHostilePage =
    "<html><body><!--StartFragment-->"
    "<p>text <b>bold</b> <i>italic</i></p>"
    "<script>document.documentElement.dataset.ranScript = 1;</script>"
    "<img src=\"x\" onerror=\"document.documentElement.dataset.ranHandler = 1; "
    "document.body.style.background = 'red'\">"
    "<p onclick=\"document.documentElement.dataset.ranClick = 1\">click</p>"
    "<a href=\" JaVa&#x09;Script:document.documentElement.dataset.ranLink = 1\">link</a>"
    "<iframe srcdoc=\"<script>parent.document.documentElement.dataset.ranFrame = 1</script>\">"
    "</iframe>"
    "<iframe src=\"javascript:parent.document.documentElement.dataset.ranFrameAddress = 1\">"
    "</iframe>"
    "<object data=\"x.swf\"></object><embed src=\"x.swf\">"
    "<table border=\"1\"><tr><td style=\"color: red\">cell</td></tr></table>"
    "<img src=\"data:image/png;base64,iVBORw0KGgo=\">"
    "<!--EndFragment--></body></html>";

TEST_F(EditorContentTest, ThePasteButtonKeepsNoScriptHandlerScriptAddressOrFrame) {
    OpenNewBank("paste.tk");
    PutHtmlOnClipboard(U(kHostilePage), U("text"));
    PressPasteButton();
    platform::WaitPumping(300000);  // room for a picture's error event
    const std::string number = InsertQuestion(kSubjective, "pasted", "", QString());
    ASSERT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    const std::string stored = StoredContent(number);

    for (const char* gone : {"<script", "onerror", "onclick", "javascript", "JaVa", "<iframe",
                             "srcdoc", "<object", "<embed", "ran"}) {
        EXPECT_EQ(stored.find(gone), std::string::npos) << gone << " in " << stored;
    }
    for (const char* kept : {"<p>text <b>bold</b> <i>italic</i></p>", "<p>click</p>", ">link</A>",
                             "<td style=\"color: red\">cell</td>", "<table border=\"1\">",
                             "<IMG src=\"data:image/png;base64,iVBORw0KGgo=\">"}) {
        EXPECT_NE(stored.find(kept), std::string::npos) << kept << " not in " << stored;
    }
    // Nothing ran, in the editor or when the question is shown again.
    SelectRow(0);
    platform::WaitPumping(300000);
    EXPECT_EQ(RanMarks(), "");
    EXPECT_EQ(Own("document.body.style.background"), "");
}

TEST_F(EditorContentTest, ClearingLeavesNoFormattingForWhatIsTypedNext) {
    OpenBankWithStyledQuestion();
    struct Case {
        const char* what;
        std::function<void()> clear;
    };
    const std::vector<Case> cases = {
        {"清空页面", [this] { editor().clear_page->click(); }},
        {"插入新题", [this] {
             editor().key->setText("A");
             editor().insert->click();
         }},
    };
    for (const Case& c : cases) {
        SelectRow(window().lists->list->RowCount() - 1);
        // The caret inside the italic start, as after clicking there.
        Own("var r = document.createRange(); r.setStart(document.querySelector('i').firstChild, 2);"
            "getSelection().removeAllRanges(); getSelection().addRange(r);");
        c.clear();
        EXPECT_EQ(Body(), "") << c.what;
        ASSERT_TRUE(browser().ExecCommand("insertText", "typed")) << c.what;
        EXPECT_EQ(Body(), "typed") << c.what;

        // Plain text pasted after a cleared styled paragraph takes no style.
        SelectRow(window().lists->list->RowCount() - 1);
        dialogs_.QueueAnswer(store::answer::kYes);  // let the typed text go
        Own("getSelection().selectAllChildren(document.querySelector('p'))");
        c.clear();
        QApplication::clipboard()->setText("plain");
        PressPasteButton();
        EXPECT_EQ(Body(), "plain") << c.what;
        // Nothing of the previous question comes back.
        Undo();
        Undo();
        EXPECT_EQ(Body().find("italic"), std::string::npos) << c.what;
    }
}

TEST_F(EditorContentTest, AttachmentsAreEditingStepsAndACancelledNameInsertsNothing) {
    OpenNewBank("attach.tk");
    const std::string file = Path("notes.txt");
    store::WriteWholeFile(file, "notes");
    TypeContent(U("<p>question</p>"));
    const std::string before = Body();

    // Cancelling the file dialog or the name box inserts nothing.
    dialogs_.QueueFile(std::nullopt);
    editor().toolbar->Button(36)->trigger();
    dialogs_.QueueFile(file);
    dialogs_.QueueInput(std::nullopt);
    editor().toolbar->Button(36)->trigger();
    EXPECT_EQ(Body(), before);

    dialogs_.QueueFile(file);
    dialogs_.QueueInput("notes");
    editor().toolbar->Button(36)->trigger();
    const std::string with_link = Body();
    EXPECT_NE(with_link.find(">notes</A>"), std::string::npos) << with_link;
    Undo();
    EXPECT_EQ(Body(), before);
    Redo();
    EXPECT_EQ(Body(), with_link);
}

TEST_F(EditorContentTest, UndoAfterACaptureTakesThePictureBackAndNothingBefore) {
    const QByteArray old_tmpdir = qgetenv("TMPDIR");
    const bool had_tmpdir = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(QString::fromStdString(Path(""))));
    OpenBankWithStyledQuestion();
    SelectRow(0);
    editor().clear_page->click();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* capture = qobject_cast<ScreenCaptureWindow*>(w);
            if (capture == nullptr || !capture->isVisible()) continue;
            poll.stop();
            capture_test::Drag(capture, {10, 10}, {29, 19});
            capture_test::DoubleClick(capture, {15, 15});
            return;
        }
    });
    poll.start();
    editor().toolbar->Button(35)->trigger();
    const std::string with_picture = Body();
    ASSERT_EQ(with_picture.rfind("<IMG src=\"", 0), 0u) << with_picture;
    EXPECT_NE(with_picture.find(".jpg\">"), std::string::npos) << with_picture;

    Undo();
    EXPECT_EQ(Body(), "");
    Undo();
    EXPECT_EQ(Body(), "") << "the loaded question came back";
    Redo();
    EXPECT_EQ(Body(), with_picture);
    if (had_tmpdir) {
        qputenv("TMPDIR", old_tmpdir);
    } else {
        qunsetenv("TMPDIR");
    }
}

}  // namespace
}  // namespace qbforge::testing
