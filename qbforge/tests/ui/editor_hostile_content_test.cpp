// Hostile content meeting the question editor: stored in a bank from
// elsewhere, pasted from a web page, smart-pasted from a text file. Nothing
// of it runs in the editor or, once saved, in a page that shows it with its
// scripts on; the editor keeps its document; saving takes only the files
// the teacher put there.
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "core/chosen_files.h"
#include "core/question_loading.h"
#include "core/question_types.h"
#include "store/base64.h"
#include "store/question_html.h"
#include "store/whole_file.h"
#include "support/hostile_markup.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

using platform::BrowserControl;

// How long an editor whose content runs nothing takes at most to answer, on
// a machine with every core busy; well below the content's busy loop, which
// would hold a running page for two minutes.
constexpr int kQuietEditorMs = 60000;

class EditorHostileContentTest : public WorkWindowTest {
protected:
    void TearDown() override { QApplication::clipboard()->clear(); }

    BrowserControl& browser() { return *window().editor->browser; }
    EditorGroup& editor() { return *window().editor; }

    // A script in the editor's own world (the page's own scripts are off).
    QVariant Own(const QString& script, int timeout_ms = 1000) {
        return browser().RunProgramScript(script, timeout_ms);
    }
    // Waits long enough for a loaded machine, far less than a busy loop of
    // the content would take.
    QVariant Marks() {
        return Own("Object.keys(document.documentElement.dataset).join(',')", kQuietEditorMs);
    }

    std::string StoredContent(const std::string& number) {
        const auto question = qbforge::LoadQuestion(window().session().bank, testing::RowOf(window().session().bank, number));
        return question ? question->content : std::string("(no row)");
    }
    std::string TopNumber() { return window().lists->list->CellGbk(0, QuestionList::kNumberColumn); }

    // Stored content shown as the student's pages show it: a page of its own
    // whose scripts run. Whether anything of the content ran there.
    bool RunsInAStudentPage(const std::string& content) {
        const std::string path = Path("student.html");
        store::WriteWholeFile(path, "<html><head><meta charset=\"gbk\"></head><body>" + content +
                                        "</body></html>");
        BrowserControl page;
        page.resize(400, 300);
        page.show();
        EXPECT_TRUE(page.Navigate(QString::fromStdString(path)));
        platform::WaitPumping(300000);
        page.RunScript(hostile::kOfferEventsScript);
        platform::WaitPumping(200000);
        return page.RunScript(hostile::kRanScript).toBool();
    }

    void PressPasteButton() { editor().toolbar->Button(29)->trigger(); }
    void PutHtmlOnClipboard(const QString& html) {
        auto* data = new QMimeData;
        data->setHtml(html);
        data->setText("text");
        QApplication::clipboard()->setMimeData(data);
    }
};

// What the bank holds is shown as it is and saved back byte for byte, but
// its handlers, scripts and refreshes do nothing in the editor.
TEST_F(EditorHostileContentTest, StoredContentRunsNothingAndIsSavedBackByteForByte) {
    const std::string content =
        "<p>stem<IMG src=\"x\" onerror=\"document.documentElement.dataset.handler = 1\">"
        "<script>document.documentElement.dataset.script = 1;"
        " var until = Date.now() + 120000; while (Date.now() < until) {}</script>"
        "<IMG src=\"y\" onerror=\"location = 'file:///etc/passwd'\">"
        "<meta http-equiv=\"refresh\" content=\"0;url=file:///etc/hostname\"></p>";
    const std::string path = Path("hostile.tk");
    MakeBankFile(path, {{"260101000000_100001", "hostile", kSingleChoice, content}});
    OpenBank(path);
    SelectRow(0);
    platform::WaitPumping(1500000);  // room for errors, the refresh and a busy loop

    EXPECT_EQ(Marks(), "");
    EXPECT_EQ(browser().Address(), "about:blank");
    bool answered = false;
    browser().set_content_timeout_ms(kQuietEditorMs);
    EXPECT_EQ(platform::ToGbk(browser().StoredBodyHtml(&answered)), content);
    browser().set_content_timeout_ms(kPatientContentTimeoutMs);
    EXPECT_TRUE(answered) << "the editor is busy";
    EXPECT_FALSE(window().EditorModified());

    editor().modify->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    EXPECT_TRUE(StoredContent("260101000000_100001") == content) << StoredContent("260101000000_100001");
}

// The editing commands, selection, undo and redo still work with the page's
// scripts off, because the program's calls run in their own world.
TEST_F(EditorHostileContentTest, EditingWorksWithThePagesScriptsOff) {
    OpenNewBank("editing.tk");
    TypeContent(U("<p>加粗</p>"));
    EXPECT_EQ(Own("document.designMode"), "on");
    browser().SelectAll();
    ASSERT_TRUE(browser().ExecCommand("Bold"));
    EXPECT_EQ(browser().BodyInnerHtml(), U("<p><b>加粗</b></p>"));
    ASSERT_TRUE(browser().SendCommand(BrowserControl::kUndo));
    EXPECT_EQ(browser().BodyInnerHtml(), U("<p>加粗</p>"));
    ASSERT_TRUE(browser().SendCommand(BrowserControl::kRedo));
    EXPECT_EQ(browser().BodyInnerHtml(), U("<p><b>加粗</b></p>"));
    EXPECT_EQ(browser().RunScript("1 + 1"), QVariant()) << "the page's own world runs";
}

// Markup that gets past a cleaning that lists what to remove: through the
// paste button it is saved clean, and runs neither in the editor when the
// question is loaded again nor in a page that shows it with scripts on.
TEST_F(EditorHostileContentTest, PastedBypassesAreSavedCleanAndRunNowhere) {
    OpenNewBank("pasted.tk");
    for (const char* markup : hostile::kBypasses) {
        dialogs_.Clear();
        editor().clear_page->click();
        PutHtmlOnClipboard(U("<p>before</p>") + U(markup) + U("<p>after</p>"));
        PressPasteButton();
        editor().title->setText("pasted");
        editor().key->setText("A");
        editor().insert->click();
        ASSERT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"}) << markup;
        const std::string stored = StoredContent(TopNumber());
        EXPECT_EQ(stored.rfind("<p>before</p>", 0), 0u) << markup << "\n" << stored;
        for (const char* gone : {" on", "<svg", "<math", "<form", "<input", "script", "<style",
                                 "<iframe", "<base", "<meta", "<link", " name=", " id="}) {
            EXPECT_EQ(stored.find(gone), std::string::npos) << gone << " in " << stored;
        }
        SelectRow(0);
        platform::WaitPumping(100000);
        EXPECT_EQ(Marks(), "") << markup;
        EXPECT_FALSE(RunsInAStudentPage(stored)) << markup << "\n" << stored;
    }
}

// The engine's own paste of a style sheet link beside a style element ended
// the editor's page: now the editor edits and saves at once after it.
TEST_F(EditorHostileContentTest, AStyleSheetPastedByKeyboardLeavesTheEditorEditingAndSaving) {
    OpenNewBank("style.tk");
    TypeContent(U("<p>a</p>"));
    browser().SelectAll();
    PutHtmlOnClipboard(
        "<link rel=\"stylesheet\" href=\"https://example.com/a.css\"><style>p{color:red}</style>"
        "<p>x</p>");
    browser().setFocus();
    QWidget* target = browser().focusProxy() ? browser().focusProxy() : &browser();
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    for (int i = 0; i < 40 && browser().BodyInnerHtml() != "<p>x</p>"; ++i) {
        platform::WaitPumping(50000);
    }
    ASSERT_TRUE(browser().ExecCommand("insertText", "y"));
    editor().title->setText("style");
    editor().key->setText("A");
    editor().insert->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    EXPECT_EQ(StoredContent(TopNumber()), "<p>xy</p>");
}

// Smart paste stores each piece as the text that was copied.
TEST_F(EditorHostileContentTest, SmartPasteStoresEachPieceAsItsText) {
    OpenNewBank("smart.tk");
    QApplication::clipboard()->setText(
        "a<b test one\n\n\nif a<b and c>d\n\n\n<img src=x onerror=\"document.documentElement.dataset.ran=1\">");
    dialogs_.QueueAnswer(store::answer::kYes);
    editor().smart_paste->click();
    ASSERT_EQ(window().lists->list->RowCount(), 3);
    const std::vector<std::string> stored = {
        StoredContent(window().lists->list->CellGbk(2, QuestionList::kNumberColumn)),
        StoredContent(window().lists->list->CellGbk(1, QuestionList::kNumberColumn)),
        StoredContent(window().lists->list->CellGbk(0, QuestionList::kNumberColumn)),
    };
    EXPECT_EQ(stored, (std::vector<std::string>{
                          "a&lt;b test one", "if a&lt;b and c&gt;d",
                          "&lt;img src=x onerror=\"document.documentElement.dataset.ran=1\"&gt;"}));
    EXPECT_EQ(Marks(), "");
}

// Files put into the content here (an attachment, the files a loaded
// question's attachments were written to) are embedded without a box; a
// file that content from elsewhere names is asked about, and No leaves its
// reference as it was.
TEST_F(EditorHostileContentTest, OnlyFilesPutThereHereAreEmbeddedWithoutAsking) {
    OpenNewBank("files.tk");
    const std::string notes = Path("notes.txt");
    store::WriteWholeFile(notes, "notes");
    TypeContent(U("<p>q</p>"));
    dialogs_.QueueFile(notes);
    dialogs_.QueueInput("notes");
    editor().toolbar->Button(36)->trigger();
    dialogs_.Clear();
    editor().title->setText("files");
    editor().key->setText("A");
    editor().insert->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    const std::string number = TopNumber();
    const std::string saved = StoredContent(number);
    EXPECT_NE(saved.find("file:///data:myfile/txt;base64," + store::Base64Encode("notes")),
              std::string::npos)
        << saved;

    // Loaded and saved again: the attachment's temporary file goes back in.
    SelectRow(0);
    dialogs_.Clear();
    editor().modify->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    EXPECT_EQ(StoredContent(number), saved);

    // A question from elsewhere that names a teacher's file.
    const std::string grades = Path("grades.xls");
    store::WriteWholeFile(grades, "scores");
    const std::string foreign = "<p><A href=\"file:///" + store::AttachmentPathToUrlForm(grades) +
                                "\">g</A></p>";
    const std::string path = Path("foreign.tk");
    MakeBankFile(path, {{"260101000000_100002", "foreign", kSingleChoice, foreign}});
    OpenBank(path);
    SelectRow(0);
    // Saved unedited, its content is not rewritten, so nothing is asked.
    dialogs_.Clear();
    editor().modify->click();
    ASSERT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    EXPECT_EQ(StoredContent("260101000000_100002"), foreign);
    // Edited, the file is named before anything of it is stored.
    TypeContent(U("<p>more</p>"));
    dialogs_.Clear();
    dialogs_.QueueAnswer(store::answer::kNo);
    editor().modify->click();
    ASSERT_EQ(Texts(), (std::vector<std::string>{EmbedFileQuestion(grades), "题目入库完毕！"}));
    const std::string edited = StoredContent("260101000000_100002");
    EXPECT_NE(edited.find("<A href=\"file:///" + store::AttachmentPathToUrlForm(grades) + "\">g</A>"),
              std::string::npos)
        << edited;
    EXPECT_EQ(edited.find("base64"), std::string::npos) << edited;
}

}  // namespace
}  // namespace qbforge::testing
