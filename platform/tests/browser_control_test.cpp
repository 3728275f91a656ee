// The browser control in the roles of the question editor and the page view,
// on real pages of the embedded engine.
#include "platform/browser_control.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

#include <random>

#include "platform/chinese_texts.h"
#include "platform/installed_dialogs.h"
#include "platform/wait_pumping.h"
#include "../src/page_pictures.h"
#include "store/gbk.h"
#include "store/scripted_dialogs.h"
#include "support/qt_printers.h"

namespace platform {
namespace {

class BrowserControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        browser_.resize(500, 400);
        browser_.show();
    }

    QString WriteFile(const QString& name, const std::string& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    QString WritePicture(const QString& name) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Lets the page work until `script` gives `expected` (pictures load on
    // their own time), at most about two seconds.
    QVariant SettleOn(const QString& script, const QVariant& expected) {
        QVariant value;
        for (int i = 0; i < 40; ++i) {
            value = browser_.RunScript(script);
            if (value == expected) break;
            WaitPumping(50000);
        }
        return value;
    }

    void StartEditor() {
        ASSERT_TRUE(browser_.Navigate("about:blank"));
        browser_.SelectAll();
        browser_.SendCommand(BrowserControl::kDelete);
        ASSERT_TRUE(browser_.SendCommand(BrowserControl::kEditMode));
    }

    QTemporaryDir dir_;
    BrowserControl browser_;
};

TEST_F(BrowserControlTest, EditorPastesContentAndReadsItBackInStoredForm) {
    StartEditor();
    EXPECT_EQ(browser_.Address(), "about:blank");
    EXPECT_TRUE(browser_.IsEditMode());
    EXPECT_EQ(browser_.RunScript("document.designMode"), "on");

    const QString picture = WritePicture(QString::fromUtf8("图 1.png"));
    // The teacher inserted it: the page may show it.
    browser_.AllowLocalFile(picture);
    const QString content = QString::fromUtf8(
                                "<P>单选题：√ 或 ×<IMG src=\"%1\"> "
                                "<A href=\"file:///tmp/a%20b.doc\">附件</A></P>")
                                .arg(picture);
    ASSERT_TRUE(browser_.PasteHtml(content));
    // The picture, inserted by its path, is found and shown.
    EXPECT_EQ(SettleOn("document.images[0].naturalWidth", 4), 4);
    EXPECT_EQ(browser_.StoredBodyHtml(),
              QString::fromUtf8("<p>单选题：√ 或 ×<IMG src=\"%1\"> "
                                "<A href=\"file:///tmp/a%20b.doc\">附件</A></p>")
                  .arg(picture));
    EXPECT_EQ(browser_.BodyOuterHtml(), "<body>" +
                                            browser_.BodyInnerHtml() + "</body>")
        << "edit mode leaves the body's tag as it is";
}

TEST_F(BrowserControlTest, ClearedEditorTakesContentWithoutLeftovers) {
    // Loading a question: select all, delete, paste. The content must come
    // back exactly, however often a question is loaded and saved again.
    StartEditor();
    const QString content = QString::fromUtf8("<p>第一段</p><div>第二段<b>粗</b></div>文字");
    QString saved = content;
    for (int round = 0; round < 3; ++round) {
        browser_.SelectAll();
        ASSERT_TRUE(browser_.SendCommand(BrowserControl::kDelete));
        ASSERT_TRUE(browser_.PasteHtml(saved));
        saved = browser_.StoredBodyHtml();
        EXPECT_EQ(saved, content) << round;
    }
    browser_.SelectAll();
    ASSERT_TRUE(browser_.PasteHtml("<p>new</p>"));
    EXPECT_EQ(browser_.BodyInnerHtml(), "<p>new</p>") << "a whole selection goes entirely";
}

TEST_F(BrowserControlTest, PasteReplacesTheSelectionAndRunsNoScript) {
    StartEditor();
    ASSERT_TRUE(browser_.PasteHtml("<p>old</p>"));
    browser_.SelectAll();
    ASSERT_TRUE(browser_.PasteHtml("<p>new \"'</p><script>document.title = 'ran';</script>"));
    ASSERT_TRUE(browser_.PasteHtml("<b>after</b>"));
    EXPECT_EQ(browser_.BodyInnerHtml(),
              "<p>new \"'</p><script>document.title = 'ran';</script><b>after</b>");
    EXPECT_NE(browser_.RunScript("document.title"), "ran");

    // A word selected inside a paragraph is replaced there; the paragraph stays.
    browser_.SelectAll();
    ASSERT_TRUE(browser_.PasteHtml("<p>hello world</p>"));
    browser_.RunScript(
        "var t = document.body.firstChild.firstChild; var r = document.createRange();"
        "r.setStart(t, 0); r.setEnd(t, 5); getSelection().removeAllRanges(); getSelection().addRange(r);");
    ASSERT_TRUE(browser_.PasteHtml("<A href=\"file:///tmp/x.doc\">bye</A>"));
    EXPECT_EQ(browser_.BodyInnerHtml(), "<p><a href=\"file:///tmp/x.doc\">bye</a> world</p>");
}

TEST_F(BrowserControlTest, EditingCommandsActOnTheSelectionAndUndo) {
    StartEditor();
    browser_.PasteHtml(QString::fromUtf8("<p>加粗</p>"));
    browser_.SelectAll();
    ASSERT_TRUE(browser_.ExecCommand("Bold"));
    EXPECT_EQ(browser_.BodyInnerHtml(), QString::fromUtf8("<p><b>加粗</b></p>"));
    ASSERT_TRUE(browser_.SendCommand(BrowserControl::kUndo));
    EXPECT_EQ(browser_.BodyInnerHtml(), QString::fromUtf8("<p>加粗</p>"));
    ASSERT_TRUE(browser_.SendCommand(BrowserControl::kRedo));
    EXPECT_EQ(browser_.BodyInnerHtml(), QString::fromUtf8("<p><b>加粗</b></p>"));

    browser_.SelectAll();
    ASSERT_TRUE(browser_.ExecCommand("ForeColor", "#ff0000"));
    ASSERT_TRUE(browser_.ExecCommand("FontSize", 5));
    EXPECT_EQ(browser_.BodyInnerHtml(),
              QString::fromUtf8("<p><b><font color=\"#ff0000\" size=\"5\">加粗</font></b></p>"));
    EXPECT_FALSE(browser_.SendCommand(12345));

    browser_.SelectAll();
    ASSERT_TRUE(browser_.SendCommand(BrowserControl::kCut));
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("加粗"));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->html().contains("<b>"));
    EXPECT_FALSE(browser_.BodyInnerHtml().contains(QString::fromUtf8("加粗")));
}

TEST_F(BrowserControlTest, PasteTakesMarkupElsePictureElseText) {
    StartEditor();
    auto* word = new QMimeData;
    word->setHtml("<html><head><style>p{}</style></head><body>junk<!--StartFragment--><i>W</i>"
                  "<!--EndFragment--></body></html>");
    word->setText("W");
    QApplication::clipboard()->setMimeData(word);
    ASSERT_TRUE(browser_.SendCommand(BrowserControl::kPaste));
    EXPECT_EQ(browser_.BodyInnerHtml(), "<i>W</i>");

    QImage shot(2, 2, QImage::Format_RGB32);
    shot.fill(Qt::blue);
    QApplication::clipboard()->setImage(shot);
    ASSERT_TRUE(browser_.SendCommand(BrowserControl::kPaste));
    EXPECT_TRUE(browser_.StoredBodyHtml().contains("<IMG src=\"data:image/png;base64,"))
        << browser_.StoredBodyHtml().toStdString();

    QApplication::clipboard()->setText(QString::fromUtf8("<纯文本>"));
    ASSERT_TRUE(browser_.SendCommand(BrowserControl::kPaste));
    EXPECT_TRUE(browser_.BodyInnerHtml().endsWith(QString::fromUtf8("&lt;纯文本&gt;")))
        << browser_.BodyInnerHtml().toStdString();

    QApplication::clipboard()->clear();
    EXPECT_FALSE(browser_.SendCommand(BrowserControl::kPaste));
}

// Markup that tries to run through the ways an editor's paste is known to be
// fooled: hidden in elements whose text is parsed differently the second
// time, in attributes browsers read loosely, in elements that act by
// themselves. None of it may run or stay behind to run later.
TEST_F(BrowserControlTest, PastedMarkupKeepsNothingThatCanRun) {
    StartEditor();
    const std::vector<const char*> cases = {
        "<img src=x onerror=\"window.ran = 1\">",
        "<noscript><p title=\"</noscript><img src=x onerror=window.ran=1>\"></p></noscript>",
        "<math><mtext><table><mglyph><style><img src=x onerror=window.ran=1></style>",
        "<svg><animate onbegin=\"window.ran = 1\" attributeName=\"x\" dur=\"1s\"></animate></svg>",
        "<svg><a xlink:href=\"javascript:window.ran = 1\"><text>s</text></a></svg>",
        "<details open ontoggle=\"window.ran = 1\">d</details>",
        "<a href=\"&#106;ava&#x09;script:window.ran = 1\">a</a>",
        "<form action=\"javascript:window.ran = 1\"><button formaction=\"JAVASCRIPT:1\">b</button></form>",
        "<template><img src=x onerror=\"window.ran = 1\"></template>",
        "<iframe srcdoc=\"<script>parent.ran = 1</script>\"></iframe>",
        "<video><source onerror=\"window.ran = 1\"></video>",
        "<object data=\"x\"></object><embed src=\"x\"><frameset><frame src=\"x\"></frameset>",
        "<div style=\"background: url('javascript:window.ran = 1')\">s</div>",
        "<script>window.ran = 1</script>",
    };
    for (const char* markup : cases) {
        browser_.SelectAll();
        browser_.SendCommand(BrowserControl::kDelete);
        auto* data = new QMimeData;
        data->setHtml(QString::fromUtf8("<p>before</p>") + markup + "<p>after</p>");
        QApplication::clipboard()->setMimeData(data);
        ASSERT_TRUE(browser_.SendCommand(BrowserControl::kPaste)) << markup;
        WaitPumping(200000);
        EXPECT_EQ(browser_.RunScript("typeof window.ran"), "undefined") << markup;
        EXPECT_EQ(browser_.RunScript(
                      "Array.from(document.body.querySelectorAll('*')).filter(function (e) {"
                      "  return /^(script|iframe|frame|object|embed|template|noscript)$/i.test("
                      "             e.localName) ||"
                      "         Array.from(e.attributes).some(function (a) {"
                      "           return /^on/i.test(a.name) || /script:/i.test(a.value); });"
                      "}).length"),
                  0)
            << markup << "\n" << browser_.BodyInnerHtml().toStdString();
        EXPECT_TRUE(browser_.BodyInnerHtml().startsWith("<p>before</p>")) << markup;
    }
}

// The editor's own paste (Ctrl+V, drops) cleans pasted markup itself, except
// that it keeps frames and plug-ins, which would load what they name into the
// student's paper.
TEST_F(BrowserControlTest, KeyboardPasteKeepsNoFrameOrPlugIn) {
    StartEditor();
    browser_.setFocus();
    auto* data = new QMimeData;
    data->setHtml("<p>before</p><iframe src=\"about:blank\"></iframe>"
                  "<div><object data=\"x\"></object><embed src=\"x\"></div><p>after</p>");
    QApplication::clipboard()->setMimeData(data);
    QWidget* target = browser_.focusProxy() ? browser_.focusProxy() : &browser_;
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(SettleOn("document.body.textContent.indexOf('after') >= 0", true), true)
        << browser_.BodyInnerHtml().toStdString();
    WaitPumping(100000);
    EXPECT_EQ(browser_.RunScript("document.body.querySelectorAll('iframe,object,embed').length"), 0)
        << browser_.BodyInnerHtml().toStdString();
    EXPECT_TRUE(browser_.BodyInnerHtml().contains("before"));
}

TEST_F(BrowserControlTest, LinkAndPictureCommandsAskThroughTheDialogs) {
    store::ScriptedDialogs dialogs;
    ScopedDialogs installed(dialogs);
    StartEditor();
    browser_.PasteHtml("<p>link</p>");
    browser_.SelectAll();
    dialogs.QueueInput("http://example.com/\"x");
    ASSERT_TRUE(browser_.ExecCommand("CreateLink"));
    EXPECT_EQ(browser_.StoredBodyHtml(), "<p><A href=\"http://example.com/&quot;x\">link</A></p>");
    browser_.SelectAll();
    ASSERT_TRUE(browser_.ExecCommand("Unlink"));
    EXPECT_EQ(browser_.BodyInnerHtml(), "<p>link</p>");

    const QString picture = WritePicture("shot.png");
    dialogs.QueueFile(QFile::encodeName(picture).toStdString());
    ASSERT_TRUE(browser_.SendCommand(BrowserControl::kInsertImage));
    EXPECT_TRUE(browser_.StoredBodyHtml().contains("<IMG src=\"" + picture + "\">"))
        << browser_.StoredBodyHtml().toStdString();

    // Cancelled boxes change nothing.
    const QString before = browser_.BodyInnerHtml();
    EXPECT_FALSE(browser_.ExecCommand("CreateLink"));
    EXPECT_FALSE(browser_.ExecCommand("InsertImage"));
    EXPECT_EQ(browser_.BodyInnerHtml(), before);
    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[1].kind, store::ScriptedDialogs::Kind::kOpenFile);
}

TEST_F(BrowserControlTest, PageViewShowsGbkPagesAndCopiesTheSelection) {
    const QString page = WriteFile(
        QString::fromUtf8("试卷 1.htm"),
        store::gbk("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                   "charset=gb18030\"></head><body><p id=\"t\">判断题 √ ×</p></body></html>"));
    ASSERT_TRUE(browser_.Navigate(page));
    EXPECT_EQ(browser_.RunScript("document.getElementById('t').textContent"),
              QString::fromUtf8("判断题 √ ×"));
    EXPECT_EQ(QUrl(browser_.Address()).toLocalFile(), page);

    browser_.SelectAll();
    QApplication::clipboard()->clear();
    browser_.SendCommand(BrowserControl::kCopy);
    EXPECT_EQ(SettleOn("0", 1), 0);  // lets the clipboard news arrive
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("判断题 √ ×"));
    browser_.ClearSelection();
    EXPECT_EQ(browser_.RunScript("window.getSelection().toString()"), "");

    EXPECT_FALSE(browser_.Navigate(dir_.filePath("missing.htm")));
    EXPECT_FALSE(browser_.Navigate(""));
}

TEST_F(BrowserControlTest, EditModeStaysOnAcrossNavigationUntilSwitchedOff) {
    const QString page = WriteFile("p.htm", "<p>x</p>");
    browser_.SetEditMode(true);
    ASSERT_TRUE(browser_.Navigate(page));
    EXPECT_EQ(SettleOn("document.designMode", "on"), "on");
    ASSERT_TRUE(browser_.SendCommand(BrowserControl::kBrowseMode));
    EXPECT_EQ(browser_.RunScript("document.designMode"), "off");
    EXPECT_FALSE(browser_.IsEditMode());
}

TEST_F(BrowserControlTest, ScriptCallsAreBoundedAndThePageRecovers) {
    ASSERT_TRUE(browser_.Navigate("about:blank"));
    bool finished = true;
    EXPECT_FALSE(browser_
                     .RunScript("var t = Date.now(); while (Date.now() - t < 4000) {} 7", 200,
                                &finished)
                     .isValid());
    EXPECT_FALSE(finished);
    // The page answers once its loop is over, however slow the machine.
    EXPECT_EQ(browser_.RunScript("6 * 7", 30000, &finished), 42);
    EXPECT_TRUE(finished);
}

TEST(BrowserVersion, MajorVersionOfTheEngine) {
    EXPECT_GE(BrowserControl::EngineMajorVersion(), 9);
    EXPECT_EQ(BrowserControl::EngineMajorVersion(),
              MajorVersionFrom(QWebEngineProfile::defaultProfile()->httpUserAgent()));
    EXPECT_EQ(MajorVersionFrom("102.0.5005.177"), 102);
    EXPECT_EQ(MajorVersionFrom("Mozilla/5.0 (X11) QtWebEngine/6.4.2 Chrome/98.0.1 Safari"), 98);
    EXPECT_EQ(MajorVersionFrom(""), 0);
    EXPECT_EQ(MajorVersionFrom("beta"), 0);
}

// Right-clicking the paper showed the engine's own menu in English (Back,
// Reload, Save page, View page source) in otherwise Chinese programs.
TEST_F(BrowserControlTest, TheBrowsersOwnMenuIsChinese) {
    ASSERT_TRUE(InstallChineseTexts());
    for (const QWebEnginePage::WebAction action :
         {QWebEnginePage::Back, QWebEnginePage::Reload, QWebEnginePage::SavePage,
          QWebEnginePage::ViewSource, QWebEnginePage::Copy, QWebEnginePage::SelectAll}) {
        const QString text = browser_.page()->action(action)->text();
        EXPECT_FALSE(text.isEmpty()) << action;
        bool chinese = false;
        for (const QChar c : text) chinese = chinese || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
        EXPECT_TRUE(chinese) << text.toStdString();
    }
}

// The program's page takes the place of a page it loads ahead, even one
// still on its way: the load ends first, so it cannot take the view back.
// The new document is the page's own (its script runs in the page's world)
// under the page file's address, and nothing of the page before stays.
TEST_F(BrowserControlTest, APagePutInPlaceOfAPageLoadingAheadStays) {
    const QString ahead = WriteFile("ahead.htm", "<body><p>ahead</p><p>more of it</p></body>");
    const std::string paper = "<title>paper</title><body><p id=\"q\">question one</p><script>window.ran = 42;</script></body>";
    const QString page = WriteFile("paper.htm", paper);
    browser_.StartNavigation(ahead);
    int meanwhile = 0;
    ASSERT_TRUE(browser_.ReplaceDocument(page, QString::fromStdString(paper), BrowserControl::kLoadTimeoutMs,
                                         [&meanwhile] { ++meanwhile; }));
    EXPECT_EQ(meanwhile, 1);
    EXPECT_EQ(browser_.Address(), QUrl::fromLocalFile(page).toString());
    EXPECT_EQ(browser_.RunScript("window.ran"), 42);
    EXPECT_FALSE(browser_.RunProgramScript("window.ran").isValid());
    // A load of the page ahead, had it still been under way, would have
    // ended by now: the engine answers scripts after it.
    WaitPumping(200000);
    EXPECT_EQ(browser_.RunProgramScript("document.title + '|' + document.body.innerText"), "paper|question one");
}

// A paper is never seen without its pictures: the new document counts as
// laid out once the engine has every picture it loads for it, while a
// picture that cannot be read or a lazy one out of sight holds nothing up.
TEST_F(BrowserControlTest, ADocumentIsLaidOutWithItsPicturesIn) {
    ASSERT_TRUE(browser_.Navigate(WriteFile("ahead.htm", "<p>ahead</p>")));
    QImage noise(900, 700, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qRgb(x * 7 + y, y * 13 + x, (x * y) & 255));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    const QString picture = "<img src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) + "\">";
    const QString paper = "<p>question one</p>" + picture + picture + picture +
                          "<img src=\"data:image/png;base64,AAAA\">"
                          "<div style=\"height: 20000px\"></div>" +
                          picture.left(4) + " loading=\"lazy\"" + picture.mid(4);
    bool laid_out = false;
    ASSERT_TRUE(browser_.StartDocumentWrite(WriteFile("paper.htm", "<p>question one</p>"), paper,
                                            [&laid_out] { laid_out = true; }));
    for (int i = 0; i < 1000 && !laid_out; ++i) WaitPumping(10000);
    ASSERT_TRUE(laid_out);
    EXPECT_EQ(browser_.RunProgramScript("Array.prototype.slice.call(document.images, 0, 4).map(function (img) {"
                                        "  return img.complete + ':' + img.naturalWidth; }).join(' ')")
                  .toString()
                  .toStdString(),
              "true:900 true:900 true:900 true:0");
}

// The pictures of a written document reach the page as files beside it
// (its markup stays light), show as they are, and a copy of the page
// carries them as they were written.
TEST_F(BrowserControlTest, AWrittenDocumentsPicturesComeAsFilesAndCopiesCarryThem) {
    ASSERT_TRUE(browser_.Navigate(WriteFile("ahead.htm", "<p>ahead</p>")));
    QImage noise(60, 40, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, QRgb(random()) | 0xff000000u);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    ASSERT_GE(size_t(png.toBase64().size()), PagePictures::kSmallestTakenOut) << "large enough to be taken out";
    const QString written = "data:image/png;base64," + QString::fromLatin1(png.toBase64());
    const QString paper = "<p>question one</p><IMG src=\"" + written + "\"><p>the end</p>";
    ASSERT_TRUE(browser_.ReplaceDocument(WriteFile("paper.htm", "<p>question one</p>"),
                                         browser_.TakePicturesOut(paper.toStdString())));
    EXPECT_EQ(browser_.RunScript("var img = document.images[0];"
                                 "img.complete + ':' + img.naturalWidth + ':' + img.src.split(':')[0]"),
              "true:60:file");

    QApplication::clipboard()->clear();
    ASSERT_TRUE(browser_.CopyDocument());
    const QString copied = QApplication::clipboard()->mimeData()->html();
    EXPECT_TRUE(copied.contains("src=\"" + written + "\"")) << copied.left(300).toStdString();
    EXPECT_FALSE(copied.contains(".png")) << copied.left(300).toStdString();
}

TEST_F(BrowserControlTest, WithoutALoadedDocumentNothingIsPutInPlace) {
    const QString page = WriteFile("paper.htm", "<p>question one</p>");
    int meanwhile = 0;
    EXPECT_FALSE(browser_.ReplaceDocument(page, "<p>question one</p>", BrowserControl::kLoadTimeoutMs,
                                          [&meanwhile] { ++meanwhile; }));
    EXPECT_EQ(meanwhile, 1) << "what the caller does meanwhile is done all the same";
    ASSERT_TRUE(browser_.Navigate(page));
    EXPECT_EQ(browser_.RunProgramScript("document.body.innerText"), "question one");
}

// A document whose script never lets go is the view's document all the
// same: the wait for it ends with it in place, and the caller loads no
// second copy of it.
TEST_F(BrowserControlTest, ADocumentPutInPlaceThatNeverLetsGoIsTheViewsDocument) {
    ASSERT_TRUE(browser_.Navigate(WriteFile("ahead.htm", "<p>ahead</p>")));
    const std::string paper = "<p>question one</p><script>for (;;) {}</script>";
    const QString page = WriteFile("paper.htm", paper);
    EXPECT_TRUE(browser_.ReplaceDocument(page, QString::fromStdString(paper), 300));
    EXPECT_EQ(browser_.Address(), QUrl::fromLocalFile(page).toString());
}

// Covered, the view goes on drawing its page, and the user sees the
// window's colour; uncovered, the page as it was drawn.
TEST_F(BrowserControlTest, ACoveredViewShowsTheWindowsColourUntilItIsUncovered) {
    browser_.Cover();
    ASSERT_TRUE(browser_.Navigate(WriteFile("green.htm", "<body style=\"background: #00ff00\"></body>")));
    const QPoint middle(browser_.width() / 2, browser_.height() / 2);
    EXPECT_TRUE(browser_.covered());
    EXPECT_EQ(browser_.grab().toImage().pixelColor(middle), browser_.palette().window().color());
    // Lifted once the view has drawn the page (a busy machine may take long
    // to draw), without a wait of its own.
    browser_.Uncover(120000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !browser_.covered(); }, 120000));
    EXPECT_EQ(browser_.grab().toImage().pixelColor(middle), QColor(0, 255, 0));
}

}  // namespace
}  // namespace platform
