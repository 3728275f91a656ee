// Attaching to a browser view through the widget tree and writing whole pages.
#include "page/page_writer.h"

#include "page/browser_windows.h"
#include "page/page_call.h"
#include "page/web_page.h"
#include "store/gbk.h"
#include "tests/page/test_browser.h"

#include <QWebEngineView>

#include <gtest/gtest.h>

namespace examdesk {
namespace {

using store::gbk;

// The fixture's browser_ gives each test a window with a browser view below it, plus helpers that
// evaluate script in the page or in the program's own script world.
class PageWriterTest : public testing::BrowserSuite<PageWriterTest> {};

// FindBrowserWindow searches depth first, children before later siblings, so deep (under first,
// then nested) wins over shallow even though shallow is the nearer child of root; the plain
// QWebEngineView under first is never a match.
TEST(BrowserWindowSearch, WalksChildrenBeforeLaterSiblingsAndCollectsEveryView) {
    QWidget root;
    auto* first = new QWidget(&root);
    auto* nested = new QWidget(first);
    new QWebEngineView(first);  // an engine view of no window of ours
    auto* deep = new platform::BrowserControl(nested);
    auto* shallow = new platform::BrowserControl(&root);

    EXPECT_EQ(FindBrowserWindow(&root), deep);
    EXPECT_EQ(FindBrowserWindow(first), deep);
    EXPECT_EQ(FindBrowserWindow(shallow), nullptr) << "a view is not its own descendant";
    EXPECT_EQ(FindBrowserWindow(nullptr), nullptr);

    QWidget earlier;
    std::vector<QWidget*> windows{&earlier};
    // CollectBrowserWindows appends in the same order and reports whether the vector is non-empty
    // afterwards, not whether it found anything itself, so an empty tree still returns true for a
    // vector that already held a window.
    EXPECT_TRUE(CollectBrowserWindows(&root, windows));
    EXPECT_EQ(windows, (std::vector<QWidget*>{&earlier, deep, shallow})) << "appended, not replaced";

    QWidget empty;
    std::vector<QWidget*> none;
    EXPECT_FALSE(CollectBrowserWindows(&empty, none));
    std::vector<QWidget*> kept{&earlier};
    EXPECT_TRUE(CollectBrowserWindows(&empty, kept)) << "what the array held before counts";
}

TEST_F(PageWriterTest, AttachesThroughTheWidgetTreeOrTheViewItself) {
    PageWriter writer;
    EXPECT_TRUE(writer.Attach(browser_->window()));
    EXPECT_FALSE(writer.Document().IsEmpty());

    PageWriter direct;
    // The view itself passes as the widget, and the writer's own FindBrowserWindow finds the same
    // view from the window.
    EXPECT_TRUE(direct.Attach(static_cast<QWidget*>(browser_->view())));
    EXPECT_EQ(direct.FindBrowserWindow(browser_->window()), browser_->view());
}

TEST_F(PageWriterTest, FailedAttachmentsLeaveTheRightDocument) {
    PageWriter writer;
    ASSERT_TRUE(writer.Attach(browser_->window()));

    QWidget no_browser_below;
    new QWidget(&no_browser_below);
    // A search that finds no view, a missing widget and a null widget all fail without touching
    // the document attached before.
    EXPECT_FALSE(writer.Attach(&no_browser_below));
    EXPECT_FALSE(writer.Document().IsEmpty()) << "document unchanged";
    EXPECT_FALSE(writer.Attach());
    EXPECT_FALSE(writer.Attach(static_cast<QWidget*>(nullptr)));
    EXPECT_FALSE(writer.Document().IsEmpty());

    // An empty PageObject is stored even though Attach returns false, so the writer stays detached
    // and WritePage afterwards has no document to write to.
    EXPECT_FALSE(writer.Attach(PageObject()));
    EXPECT_TRUE(writer.Document().IsEmpty()) << "an empty document is held as given";
    writer.WritePage("<p>nowhere</p>");  // nothing to write to, nothing happens

    PageWriter other;
    EXPECT_TRUE(other.Attach(browser_->window()));
    EXPECT_TRUE(writer.Attach(other.Document()));
}

TEST_F(PageWriterTest, WritesAChinesePageAndItsTextReadsBack) {
    PageWriter writer;
    ASSERT_TRUE(writer.Attach(browser_->window()));
    // The page is written as GBK bytes and PageText returns GBK too, so the expected values go
    // through gbk as well.
    writer.WritePage(gbk("<html><head><title>单题</title></head><body><p id=\"q\">第1题 单选题：√ ×</p></body></html>"));

    WebPage page;
    ASSERT_TRUE(page.Attach(writer.Document()));
    EXPECT_EQ(page.PageText("title"), gbk("单题"));
    EXPECT_EQ(page.PageText("innerText"), gbk("第1题 单选题：√ ×"));
}

TEST_F(PageWriterTest, PageTextCannotBreakOutOfTheScript) {
    PageWriter writer;
    ASSERT_TRUE(writer.Attach(browser_->window()));
    // The quotes, backslash and closing script tag would end a script string or block if the HTML
    // were spliced into script source; the expected text keeps the quotes and backslash, and
    // window.broken stays unset.
    const std::string tricky =
        "<p id=\"t\">\"); window.broken = 1; (\" ' \\ </script> end</p>";
    writer.WritePage(tricky);

    WebPage page;
    ASSERT_TRUE(page.Attach(writer.Document()));
    EXPECT_EQ(page.InnerText(page.ElementByNameOrId("t", 0)),
              "\"); window.broken = 1; (\" ' \\ end");
    EXPECT_FALSE(browser_->Eval("window.broken === 1").toBool());
}

TEST_F(PageWriterTest, WritingOrNavigatingKeepsTheDocumentAttached) {
    PageWriter writer;
    ASSERT_TRUE(writer.Attach(browser_->window()));
    // The second write replaces the first page rather than adding to it, and the document attached
    // before the writes still reads the new page.
    writer.WritePage("<title>one</title>");
    writer.WritePage("<title>two</title>");
    WebPage page;
    page.Attach(writer.Document());
    EXPECT_EQ(page.PageText("title"), "two");
}

TEST_F(PageWriterTest, ABusyPageAnswersNothingThenWorksAgain) {
    WebPage page;
    ASSERT_TRUE(page.Attach(browser_->window()));
    EXPECT_TRUE(page.WritePage("<title>busy</title>"));
    // Busy far beyond the bound, so that a slow machine cannot make the
    // page answer in time.
    browser_->view()->page()->runJavaScript("var t = Date.now(); while (Date.now() - t < 6000) {}");
    EXPECT_EQ(page.PageText("title"), "") << "no answer within the bound";
    EXPECT_FALSE(page.WritePage("<title>later</title>")) << "a write the page did not take in time";
    // Once the page answers again, calls work again, and the late write has
    // been taken.
    ASSERT_TRUE(browser_->view()->RunProgramScript("true", 60000).isValid());
    EXPECT_EQ(page.PageText("title"), "later");
}

TEST_F(PageWriterTest, ReleasedReferencesLeaveThePage) {
    WebPage page;
    ASSERT_TRUE(page.Attach(browser_->window()));
    page.WritePage("<p id=\"p\">kept</p>");
    const QString held = "window.__examdeskPageObjects.objects.size";
    const int before = browser_->EvalInProgramWorld(held).toInt();
    {
        // Each element handed out adds one entry to the program world's table; copying the vector
        // adds none (20, not 40), and leaving the scope removes all 20.
        std::vector<PageObject> many;
        for (int i = 0; i < 20; ++i) many.push_back(page.ElementByNameOrId("p", 0));
        std::vector<PageObject> copies = many;
        EXPECT_EQ(browser_->EvalInProgramWorld(held).toInt(), before + 20);
    }
    EXPECT_EQ(browser_->EvalInProgramWorld(held).toInt(), before);
    EXPECT_EQ(browser_->Eval("typeof window.__examdeskPageObjects"), "undefined")
        << "the table is out of the page's reach";
}

// A question's script that replaces what the writer calls, or poisons the
// table of handed-out objects, changes nothing the writer does for the next
// question.
TEST_F(PageWriterTest, APagesScriptCannotRewriteTheNextPage) {
    PageWriter writer;
    ASSERT_TRUE(writer.Attach(browser_->window()));
    // The script replaces write, open and Array.prototype.map in the page's world and plants a
    // fake table, before the next page is written.
    writer.WritePage(
        "<p>question 1</p><script>"
        "var write = Document.prototype.write;"
        "Document.prototype.write = function (html) { write.call(this, '<p>hijacked</p>'); };"
        "Document.prototype.open = function () { return this; };"
        "Array.prototype.map = function () { return [null, null, null]; };"
        "Object.defineProperty(window, '__examdeskPageObjects', {value: {token: 'x', objects: new Map()}});"
        "window.firstPageRan = true;"
        "</script>");
    // Waiting for the flag makes sure the replacements are in place before the second write.
    ASSERT_TRUE(browser_->WaitUntil("window.firstPageRan === true"));

    writer.WritePage(gbk("<p id=\"q\">第2题</p>"));
    WebPage page;
    ASSERT_TRUE(page.Attach(writer.Document()));
    EXPECT_EQ(page.PageText("innerText"), gbk("第2题"));
    EXPECT_EQ(page.InnerText(page.ElementByNameOrId("q", 0)), gbk("第2题"));
}

TEST_F(PageWriterTest, ReferencesOutlivingTheirViewAnswerNothing) {
    WebPage page;
    PageObject element;
    {
        // The view is deleted while page and element still refer to it; afterwards every call
        // gives "" or false.
        auto* view = new platform::BrowserControl;
        // A new view's first page starts a renderer, which can take longer
        // than one bounded script call on a busy machine.
        ASSERT_TRUE(view->Navigate("about:blank"));
        ASSERT_TRUE(page.Attach(static_cast<QWidget*>(view)));
        page.WritePage("<p id=\"p\">short-lived</p>");
        element = page.ElementByNameOrId("p", 0);
        EXPECT_EQ(page.InnerText(element), "short-lived");
        delete view;
    }
    EXPECT_EQ(page.PageText("innerText"), "");
    EXPECT_EQ(page.InnerText(element), "");
    EXPECT_FALSE(page.ClickLink("1", WebPage::kKeyByPosition, false));
}

}  // namespace
}  // namespace examdesk
