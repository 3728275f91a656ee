// Page automation on one test page: links and buttons by key mode, fields,
// groups, select lists, frames, forms, the selection, scripts, events,
// visibility, the pop-up and positions.
#include "page/web_page.h"

#include "page/page_call.h"
#include "store/gbk.h"
#include "tests/page/test_browser.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Receives what the desktop would be asked to open (outside any namespace,
// where the meta-object compiler's code expects it).
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // URLs in the order the desktop services handed them over; the last but one test checks both
    // their count and their order.
    std::vector<QUrl> urls;
public slots:
    // Must stay a slot: QDesktopServices::setUrlHandler names it by the string "Open" and invokes
    // it through the meta-object system with the URL as its one argument.
    void Open(const QUrl& url) { urls.push_back(url); }
};

namespace examdesk {
namespace {

using store::gbk;

// Clicks are recorded and their default actions stopped, so that links and
// submit buttons leave the page where it is.
constexpr char kTestPage[] = R"HTML(<!DOCTYPE html>
<html><head><title>测试页</title>
<style>
body { margin: 0 }
#outer { position: absolute; left: 100px; top: 50px; width: 200px; height: 100px }
#inner { position: absolute; left: 10px; top: 20px; width: 50px; height: 30px }
</style>
<script>
window.pageReady = false;
window.clicks = [];
window.fired = 0;
window.submitted = '';
document.addEventListener('click', function (e) {
  var t = e.target;
  if (t.tagName !== 'A' && t.tagName !== 'INPUT') return;
  window.clicks.push(t.id);
  e.preventDefault();
}, true);
window.addEventListener('load', function () { window.pageReady = true; });
</script></head>
<body>
<p id="intro">考试说明 Exam page</p>
<a id="l1" name="first" href="#one">First link</a>
<a id="l2" href="#two">Second link</a>
<a id="l3" href="http://example.invalid/third.htm">the exam results link</a>
<a id="l4" href="#four">EXAM</a>
<form name="ANSWERS" id="formA" action="javascript:void(window.submitted='formA')">
<input type="text" id="t1" name="who" value="张三">
<input type="SUBMIT" id="b1" value="交卷">
<input type="text" id="t2" value="between">
<input type="button" id="b2" name="again" value="Again">
<input type="reset" id="b3" value="Reset">
<input type="image" id="b4" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" alt="go">
<input type="radio" name="choice" value="A" checked><input type="radio" name="choice" value="B">
<input type="checkbox" name="box" value="x"><input type="checkbox" name="box" value="y" checked>
<select name="Grade" id="gradeList"><option value="1">一年级</option><option value="2">二年级</option>
<option value="3">三年级</option></select>
</form>
<form name="second" id="formB" action="javascript:void(window.submitted='formB')">
<input type="text" name="submit" value="hides the form's own submit">
</form>
<iframe name="MAIN" id="FrameOne" srcdoc="<p>框架内容</p>"></iframe>
<iframe name="side" id="FrameTwo" srcdoc="<p>second frame</p>"></iframe>
<div id="outer"><div id="inner" onclick="window.fired++">box</div></div>
<div id="veto" onclick="return false">veto</div>
<div id="sel">plain <b>bold</b> tail</div>
<input type="checkbox" id="hideme" checked>
</body></html>
)HTML";

// The fixture derives from BrowserSuite with itself as the argument, so this suite gets its own
// static browser_, created once before its first test and deleted after its last.
class WebPageTest : public testing::BrowserSuite<WebPageTest> {
protected:
    // Every test starts from a freshly written page with its frames loaded.
    void SetUp() override {
        // Attach is handed the top-level window, not the view, so it has to find the view inside
        // the two nested containers TestBrowser builds; ASSERT stops the test before anything
        // reads a page it could not attach to.
        ASSERT_TRUE(page_.Attach(browser_->window()));
        // Writing the page again for each test drops what earlier tests changed: field values,
        // option texts, the replaced paragraph, the hidden check box.
        page_.WritePage(gbk(kTestPage));
        // The window load event comes only after the two srcdoc frames have loaded too, so frame
        // tests can read frame contents at once; the wait gives up after the default ten seconds.
        ASSERT_TRUE(browser_->WaitUntil("window.pageReady === true"));
    }

    // Page results as text through QVariant::toString, so a JavaScript string compares directly
    // with a literal.
    QString Eval(const QString& script) const { return browser_->Eval(script).toString(); }
    // The page's capture listener pushes the ids of clicked A and INPUT elements; joined with
    // commas this reads "" when nothing was clicked and "l3" after one click.
    QString Clicks() const { return Eval("window.clicks.join(',')"); }
    // Reads the id member through PageCall, so elements found by WebPage lookups can be told apart
    // by id.
    std::string Id(const PageObject& element) const { return PageCall::GetText(element, "id"); }

    WebPage page_;
};

// ColourText reads the int as 0xBBGGRR and writes RRGGBB in capitals: 0x0080FF has FF in its
// lowest byte, so red is FF, green 80, blue 00, giving "FF8000"; in the last case the top byte AB
// is dropped.
TEST(ColourText, WritesRedGreenBlueFromTheLowestByte) {
    const struct {
        int colour;
        const char* text;
    } cases[] = {
        {0x0080FF, "FF8000"}, {0xC0C0C0, "C0C0C0"}, {0x0000FF, "FF0000"},
        {0xFFFFFF, "FFFFFF"}, {0, "000000"},        {static_cast<int>(0xAB010203u), "030201"},
    };
    for (const auto& c : cases) EXPECT_EQ(WebPage::ColourText(c.colour), c.text) << std::hex << c.colour;
}

// Link positions count from 1 over the four anchors in page order, so "0", a non-number and "5"
// click nothing; without exact, text and address matches ignore case and may be part of the text,
// and the first match wins, which is why "EXAM" reaches l3 before l4.
TEST_F(WebPageTest, ClicksLinksByEveryKeyMode) {
    const struct {
        const char* key;
        int mode;
        bool exact;
        const char* clicked;  // nullptr: nothing is clicked
    } cases[] = {
        {"3", WebPage::kKeyByPosition, false, "l3"},
        {"0", WebPage::kKeyByPosition, false, nullptr},
        {"abc", WebPage::kKeyByPosition, false, nullptr},
        {"5", WebPage::kKeyByPosition, false, nullptr},
        {"EXAM", WebPage::kKeyByText, false, "l3"},  // among other words, any case
        {"EXAM", WebPage::kKeyByText, true, "l4"},   // only the equal text
        {"exam", WebPage::kKeyByText, true, nullptr},
        {"THIRD.HTM", WebPage::kKeyByAddress, false, "l3"},
        {"#two", WebPage::kKeyByAddress, true, nullptr},  // the address read is absolute
        {"l2", WebPage::kKeyById, false, "l2"},
        {"first", WebPage::kKeyByName, false, "l1"},
        {"nobody", WebPage::kKeyById, false, nullptr},
        {"1", 5, false, nullptr},
        {"1", -1, false, nullptr},
        {"\"); window.broken = 1; (\"", WebPage::kKeyByText, false, nullptr},
    };
    for (const auto& c : cases) {
        // Cleared before each case so the comparison below sees only this case's clicks.
        browser_->Eval("window.clicks = []");
        // The return value must agree with whether the page saw a click, so a match found but not
        // clicked, or a click reported with no match, both fail.
        EXPECT_EQ(page_.ClickLink(c.key, c.mode, c.exact), c.clicked != nullptr) << c.key << " mode " << c.mode;
        EXPECT_EQ(Clicks(), c.clicked ? c.clicked : "") << c.key << " mode " << c.mode;
    }
    // The key with quotes and a semicolon is meant to be taken as text; had it run as script,
    // window.broken would now be 1.
    EXPECT_FALSE(browser_->Eval("window.broken === 1").toBool());
}

// Button positions count only inputs whose type is a button kind, whatever its case: submit b1 is
// 1, button b2 is 2, reset b3 is 3, image b4 is 4, so "5" finds nothing, and the text inputs are
// not counted.
TEST_F(WebPageTest, CountsOnlyButtonInputsAndMatchesImagesByAddress) {
    const struct {
        // A std::string rather than a C string, because one key is the result of gbk.
        std::string key;
        int mode;
        bool exact;
        const char* clicked;
    } cases[] = {
        {"1", WebPage::kKeyByPosition, false, "b1"},  // type written in capitals
        {"2", WebPage::kKeyByPosition, false, "b2"},  // the text input between is skipped
        {"4", WebPage::kKeyByPosition, false, "b4"},
        {"5", WebPage::kKeyByPosition, false, nullptr},
        {gbk("交卷"), WebPage::kKeyByText, true, "b1"},
        {"again", WebPage::kKeyByText, false, "b2"},
        {"between", WebPage::kKeyByText, false, nullptr},  // a text input is no button
        {"data:image/gif", WebPage::kKeyByAddress, false, "b4"},
        {"t2", WebPage::kKeyById, false, "t2"},  // by id any element is taken
    };
    for (const auto& c : cases) {
        browser_->Eval("window.clicks = []");
        EXPECT_EQ(page_.ClickButton(c.key, c.mode, c.exact), c.clicked != nullptr) << c.key;
        EXPECT_EQ(Clicks(), c.clicked ? c.clicked : "") << c.key;
    }
}

// The second argument picks the lookup: here "who", the name of t1, is looked up with 1 and the id
// "t1" with 0; text goes in and comes back in the form gbk produces.
TEST_F(WebPageTest, ReadsAndWritesFieldsAndPageTexts) {
    EXPECT_EQ(page_.FieldValue("who", 1), gbk("张三"));
    EXPECT_TRUE(page_.SetFieldValue("t1", 0, gbk("李四")));
    EXPECT_EQ(page_.FieldValue("t1", 0), gbk("李四"));
    // SetFieldValue answers false both when no element matches and when the element found has no
    // value to set.
    EXPECT_FALSE(page_.SetFieldValue("missing", 0, "x"));
    EXPECT_FALSE(page_.SetFieldValue("intro", 0, "x")) << "a paragraph has no value";
    EXPECT_EQ(page_.FieldValue("missing", 1), "");

    // PageText reads a member by name and returns it as text; title is the document's own, while
    // outerHTML below comes from the document element.
    EXPECT_EQ(page_.PageText("title"), gbk("测试页"));
    EXPECT_NE(page_.PageText("innerText").find(gbk("考试说明")), std::string::npos);
    // rfind with start 0 tests only the front, so this checks that the text begins with the
    // element's own tag.
    EXPECT_EQ(page_.PageText("outerHTML").rfind("<html>", 0), 0u);
    EXPECT_EQ(page_.PageText("noSuchMember"), "");
    // body exists on the document but is an element, and only values that are not objects come
    // back as text.
    EXPECT_EQ(page_.PageText("body"), "") << "an object is no text";

    const PageObject intro = page_.ElementByNameOrId("intro", 0);
    EXPECT_EQ(page_.InnerHtml(intro), gbk("考试说明 Exam page"));
    EXPECT_EQ(page_.OuterHtml(intro), gbk("<p id=\"intro\">考试说明 Exam page</p>"));
    EXPECT_EQ(page_.OuterText(intro), page_.InnerText(intro));
    // SetInnerText puts the markup in as literal characters, so reading it back as HTML shows the
    // escaped entities.
    page_.SetInnerText(intro, "<b>literal</b>");
    EXPECT_EQ(page_.InnerHtml(intro), "&lt;b&gt;literal&lt;/b&gt;");
    page_.SetInnerHtml(intro, "<b>bold</b>");
    EXPECT_EQ(page_.InnerText(intro), "bold");
    // SetOuterHtml swaps the paragraph for a new h1 in the page; the old PageObject still refers
    // to the removed paragraph, which keeps the text set just before.
    page_.SetOuterHtml(intro, "<h1 id=\"intro2\">new</h1>");
    EXPECT_EQ(page_.InnerText(page_.ElementByNameOrId("intro2", 0)), "new");
    EXPECT_EQ(page_.InnerText(intro), "bold") << "the old element lives on outside the page";
    // An empty PageObject gives "" instead of failing.
    EXPECT_EQ(page_.InnerHtml(PageObject()), "");

    // ElementsByTagName returns the collection itself; its length counts the four anchors l1 to
    // l4.
    EXPECT_EQ(PageCall::GetInteger(page_.ElementsByTagName("a"), "length"), 4);
    // CallDocumentMember calls the named document method with one argument and writes its result
    // as text, so the boolean result reads "true"; a member that is not a method, or a result that
    // is an object, gives "".
    EXPECT_EQ(page_.CallDocumentMember("queryCommandSupported", "bold"), "true");
    EXPECT_EQ(page_.CallDocumentMember("title", "x"), "") << "not a method";
    EXPECT_EQ(page_.CallDocumentMember("getElementById", "intro2"), "") << "an object is no text";
}

// Late-bound member names are found ignoring case; only the two kinds of
// PageText that read the document element are taken exactly as written.
TEST_F(WebPageTest, MemberNamesGivenByTheCallerIgnoreCase) {
    // Both spellings reach the document's title, so names are matched without case.
    EXPECT_EQ(page_.PageText("TITLE"), gbk("测试页"));
    EXPECT_EQ(page_.PageText("Title"), gbk("测试页"));
    // The document has no member spelled url, so an equal and non-empty answer shows it was found
    // as URL.
    EXPECT_EQ(page_.PageText("url"), page_.PageText("URL"));
    EXPECT_FALSE(page_.PageText("url").empty());
    // OUTERHTML is not taken as the document element's outerHTML, since that route needs the exact
    // spelling.
    EXPECT_EQ(page_.PageText("OUTERHTML"), "") << "the document itself has no such member";
    EXPECT_EQ(page_.CallDocumentMember("QUERYCOMMANDSUPPORTED", "bold"), "true");
    EXPECT_EQ(page_.CallDocumentMember("noSuchMethod", "bold"), "");

    const PageObject intro = page_.ElementByNameOrId("intro", 0);
    EXPECT_EQ(PageCall::GetText(intro, "INNERHTML"), gbk("考试说明 Exam page"));
    // Put finds InnerText as innerText and answers true once the member is set.
    EXPECT_TRUE(PageCall::Put(intro, "InnerText", std::string("changed")));
    EXPECT_EQ(page_.InnerText(intro), "changed");
    // For an unknown name Put answers false and, as the next line checks, adds no member to the
    // element.
    EXPECT_FALSE(PageCall::Put(intro, "noSuchMember", std::string("x")));
    EXPECT_EQ(Eval("String(document.getElementById('intro').noSuchMember)"), "undefined");
}

// An event fires only when the element has the handler member of that name;
// a made-up name, or a method's name, fires nothing and answers false.
TEST_F(WebPageTest, FiresOnlyEventsTheElementHas) {
    // Listeners under plain type names record any event dispatched with them, so an event fired
    // under a type such as "madeup", "nothing" or "n" would show up in window.seen.
    browser_->Eval(
        "var e = document.getElementById('inner');"
        "window.seen = [];"
        "['click', 'madeup', 'nothing', 'n'].forEach(function (t) {"
        "  e.addEventListener(t, function () { window.seen.push(t); });"
        "}); true");
    const PageObject inner = page_.ElementByNameOrId("inner", 0);
    // onclick fires in any case; "click" names a method on elements and fires nothing; "onmadeup"
    // and "onnothing" are no members, even though listeners exist for their types.
    const struct {
        const char* name;
        bool fired;
    } cases[] = {
        {"onclick", true}, {"OnClick", true}, {"ONCLICK", true},  {"onmadeup", false},
        {"click", false},  {"on", false},     {"onnothing", false}, {"", false},
    };
    for (const auto& c : cases) {
        // Reset before each case; reading exactly "click" below also shows that one call
        // dispatches one event.
        browser_->Eval("window.seen = []; true");
        EXPECT_EQ(page_.FireElementEvent(inner, c.name), c.fired) << c.name;
        EXPECT_EQ(Eval("window.seen.join(',')"), c.fired ? "click" : "") << c.name;
    }
}

// Group positions count from 1 in page order: position 1 is the radio that starts checked, and 0
// or 3 are out of range and read as unchecked.
TEST_F(WebPageTest, GroupsCheckAndReadLikeNamedElements) {
    ElementGroup radios = page_.ElementGroupByName("choice");
    EXPECT_EQ(radios.Count(), 2);
    EXPECT_TRUE(radios.IsChecked(1));
    EXPECT_FALSE(radios.IsChecked(2));
    EXPECT_FALSE(radios.IsChecked(3));
    EXPECT_FALSE(radios.IsChecked(0));
    // Checking the second radio unchecks the first, as radios sharing a name do in the browser.
    radios.Check(2);
    EXPECT_TRUE(radios.IsChecked(2));
    EXPECT_FALSE(radios.IsChecked(1));
    EXPECT_EQ(radios.ItemValue(2), "B");
    EXPECT_EQ(radios.ItemValue(9), "");

    // Default-built here and filled inside the block, so the group must be assignable and keep
    // working after the WebPage that made it is gone.
    ElementGroup2 boxes;
    {
        WebPage short_lived;
        // Attach also takes a document, here the one page_ is attached to.
        ASSERT_TRUE(short_lived.Attach(page_.Document()));
        boxes = short_lived.ElementGroup2ByName("box");
    }
    EXPECT_EQ(boxes.Count(), 2) << "the group outlives the page object that made it";
    boxes.Uncheck(2);
    boxes.Check(1);
    EXPECT_TRUE(boxes.IsChecked(1));
    EXPECT_FALSE(boxes.IsChecked(2));

    // A name with no elements gives an empty group that answers 0 and false, like a default-built
    // group.
    const ElementGroup none = page_.ElementGroupByName("nothing");
    EXPECT_EQ(none.Count(), 0);
    EXPECT_FALSE(none.IsChecked(1));
    EXPECT_EQ(ElementGroup().Count(), 0);
}

TEST_F(WebPageTest, FindsSelectListsByLookupMode) {
    // "grade" matches the select's name "Grade", so names are compared without case here.
    SelectList grade = page_.SelectListByKey("grade", WebPage::kLookupByName);
    ASSERT_TRUE(grade.IsBound());
    EXPECT_EQ(grade.OptionCount(), 3);
    // Option positions count from 1 while SelectedIndex counts from 0: the first option starts
    // selected and reads 0, and selecting position 2 reads back 1.
    EXPECT_EQ(grade.OptionText(2), gbk("二年级"));
    EXPECT_EQ(grade.OptionValue(3), "3");
    EXPECT_EQ(grade.SelectedIndex(), 0);
    grade.SelectPosition(2);
    EXPECT_EQ(grade.SelectedIndex(), 1);
    EXPECT_TRUE(grade.SetOptionText(1, gbk("预备班")));
    EXPECT_EQ(grade.OptionText(1), gbk("预备班"));
    EXPECT_TRUE(grade.SetOptionValue(1, "0"));
    EXPECT_EQ(grade.OptionValue(1), "0");
    // Position 4 is past the three options and 0 is before the first, so writing fails and reading
    // gives "".
    EXPECT_FALSE(grade.SetOptionText(4, "x"));
    EXPECT_EQ(grade.OptionText(0), "");

    EXPECT_TRUE(page_.SelectListByKey("GRADELIST", WebPage::kLookupById).IsBound());
    EXPECT_TRUE(page_.SelectListByKey("1", WebPage::kLookupByPosition).IsBound());
    // Position 2 finds nothing because the page has one select list; "grade" is a name, not an id;
    // mode 3 is no known lookup.
    for (const auto& [key, mode] : std::vector<std::pair<std::string, int>>{
             {"2", WebPage::kLookupByPosition}, {"grade", WebPage::kLookupById}, {"grade", 3}}) {
        const SelectList none = page_.SelectListByKey(key, mode);
        EXPECT_FALSE(none.IsBound()) << key << " mode " << mode;
        // An unbound list answers 0 and "" instead of failing.
        EXPECT_EQ(none.OptionCount(), 0);
        EXPECT_EQ(none.SelectedIndex(), 0);
        EXPECT_EQ(none.OptionText(1), "");
    }
}

TEST_F(WebPageTest, FindsFramesIgnoringCaseAndFormsExactly) {
    EXPECT_EQ(page_.FrameCount(), 2);
    // Frame returns the frame element itself, whose name reads back as written, "MAIN", though
    // found by "main".
    const PageObject main_frame = page_.Frame("main", WebPage::kLookupByName);
    ASSERT_FALSE(main_frame.IsEmpty());
    EXPECT_EQ(PageCall::GetText(main_frame, "name"), "MAIN");
    EXPECT_EQ(PageCall::GetText(page_.Frame("FRAMETWO", WebPage::kLookupById), "name"), "side");
    EXPECT_EQ(PageCall::GetText(page_.Frame("2", WebPage::kLookupByPosition), "name"), "side");
    // "main" is a name, and no frame has it as an id.
    EXPECT_TRUE(page_.Frame("main", WebPage::kLookupById).IsEmpty());
    EXPECT_TRUE(page_.Frame("3", WebPage::kLookupByPosition).IsEmpty());
    EXPECT_TRUE(page_.Frame("main", 7).IsEmpty());

    WebPage frame;
    // A second WebPage attached to the frame's document reads the frame's own contents;
    // FrameDocument takes the same lookups as Frame.
    ASSERT_TRUE(frame.Attach(page_.FrameDocument("Main", WebPage::kLookupByName)));
    EXPECT_EQ(frame.PageText("innerText"), gbk("框架内容"));
    EXPECT_TRUE(page_.FrameDocument("none", WebPage::kLookupByName).IsEmpty());

    // Unlike frames and select lists, forms are matched by name and by id with exact case.
    EXPECT_TRUE(page_.Form("answers", WebPage::kLookupByName).IsEmpty()) << "form names keep their case";
    EXPECT_EQ(Id(page_.Form("ANSWERS", WebPage::kLookupByName)), "formA");
    EXPECT_EQ(Id(page_.Form("formB", WebPage::kLookupById)), "formB");
    EXPECT_TRUE(page_.Form("FORMB", WebPage::kLookupById).IsEmpty());
    // Form positions count from 1, so "2" is formB; a key that is not a number finds nothing.
    EXPECT_EQ(Id(page_.Form("2", WebPage::kLookupByPosition)), "formB");
    EXPECT_TRUE(page_.Form("x", WebPage::kLookupByPosition).IsEmpty());
}

TEST_F(WebPageTest, SubmitsTheFormFoundEvenWhenAControlHidesItsSubmit) {
    EXPECT_FALSE(page_.SubmitForm("nothing", WebPage::kLookupByName));
    // formB holds an input named submit, so on that form the submit member names the input, not
    // the method; SubmitForm still submits it and answers true.
    EXPECT_TRUE(page_.SubmitForm("second", WebPage::kLookupByName));
    // window.submitted is set by the form's action only after the browser carries out the
    // submission, so it is waited for rather than read at once.
    EXPECT_TRUE(browser_->WaitUntil("window.submitted === 'formB'"));
}

TEST_F(WebPageTest, ReadsAndReplacesTheSelection) {
    // With nothing selected yet the text is "" even in HTML form.
    EXPECT_EQ(page_.SelectionText(1), "") << "no range yet";
    page_.RunScript(
        "var r = document.createRange(); r.selectNodeContents(document.getElementById('sel'));"
        "var s = getSelection(); s.removeAllRanges(); s.addRange(r);",
        "JScript");
    // 1 gives the selection as HTML, 0 as plain text, and a negative number gives plain text too.
    EXPECT_EQ(page_.SelectionText(1), "plain <b>bold</b> tail");
    EXPECT_EQ(page_.SelectionText(0), "plain bold tail");
    EXPECT_EQ(page_.SelectionText(-3), "plain bold tail");

    // The replacement goes in as HTML, so the markup becomes elements while the script element is
    // not run.
    page_.ReplaceSelection("<i>new</i><script>window.injected = 1;</script>");
    EXPECT_EQ(page_.InnerHtml(page_.ElementByNameOrId("sel", 0)), "<i>new</i><script>window.injected = 1;</script>");
    EXPECT_FALSE(browser_->Eval("window.injected === 1").toBool()) << "scripts in it stay inert";
}

TEST_F(WebPageTest, RunsOnlyJavaScriptAndSuppressesDialogs) {
    page_.RunScript("window.ran = 1;");
    // Without a language name RunScript runs nothing, and VBScript is not run either; "JScript"
    // and lowercase "javascript" both run.
    EXPECT_FALSE(browser_->Eval("window.ran === 1").toBool()) << "the default language is not run here";
    page_.RunScript("window.ran = 2;", "VBScript");
    EXPECT_FALSE(browser_->Eval("window.ran === 2").toBool());
    page_.RunScript("window.ran = 3;", "javascript");
    EXPECT_TRUE(browser_->Eval("window.ran === 3").toBool());
    page_.RunScript("this is no script", "JScript");  // a syntax error reports nothing

    // After SuppressDialogs, alert, confirm and prompt return undefined without opening anything;
    // confirm would otherwise answer with a boolean, so answered is true only when both were
    // replaced.
    page_.SuppressDialogs();
    page_.RunScript("alert('x'); window.answered = confirm('y') === undefined && prompt('z') === undefined;",
                    "JScript");
    EXPECT_TRUE(browser_->Eval("window.answered === true").toBool());
}

TEST_F(WebPageTest, FiresEventsAndShowsFocusesAndPlacesElements) {
    const PageObject inner = page_.ElementByNameOrId("inner", 0);
    // FireElementEvent runs the inline onclick, which adds 1 to window.fired; the freshly written
    // page set it to 0.
    EXPECT_TRUE(page_.FireElementEvent(inner, "onclick"));
    EXPECT_EQ(browser_->Eval("window.fired").toInt(), 1);
    // The veto handler returns false, which cancels the event, and FireElementEvent reports that
    // as false.
    EXPECT_FALSE(page_.FireElementEvent(page_.ElementByNameOrId("veto", 0), "onclick")) << "cancelled";
    EXPECT_FALSE(page_.FireElementEvent(PageObject(), "onclick"));

    // inner sits 10 across and 20 down inside outer, which sits at 100,50 with the body margin at
    // 0: 100+10 is 110 and 50+20 is 70.
    EXPECT_EQ(page_.AbsoluteLeft(inner), 110);
    EXPECT_EQ(page_.AbsoluteTop(inner), 70);
    EXPECT_EQ(page_.AbsoluteLeft(PageObject()), 0);
    // Point 115,75 lies inside inner, which covers 110 to 160 across and 70 to 100 down.
    EXPECT_EQ(Id(page_.ElementAtPoint(115, 75)), "inner");
    EXPECT_TRUE(page_.ElementAtPoint(-5, -5).IsEmpty());

    page_.Focus(page_.ElementByNameOrId("t2", 0));
    EXPECT_EQ(Eval("document.activeElement.id"), "t2");

    const PageObject box = page_.ElementByNameOrId("hideme", 0);
    // Hiding an input sets its type to hidden, and showing it brings back the type it had, so that
    // type is kept between the two calls.
    EXPECT_TRUE(page_.SetElementVisible(box, false));
    EXPECT_EQ(PageCall::GetText(box, "type"), "hidden");
    EXPECT_TRUE(page_.SetElementVisible(box, true));
    EXPECT_EQ(PageCall::GetText(box, "type"), "checkbox") << "shown again as what it was";
    const PageObject text = page_.ElementByNameOrId("t2", 0);
    // Showing an input that was never hidden leaves its type as it is.
    EXPECT_TRUE(page_.SetElementVisible(text, true));
    EXPECT_EQ(PageCall::GetText(text, "type"), "text");
    const PageObject sel = page_.ElementByNameOrId("sel", 0);
    // An element that is no input is hidden through style.display: "none" to hide, "block" to
    // show.
    EXPECT_TRUE(page_.SetElementVisible(sel, false));
    EXPECT_EQ(Eval("document.getElementById('sel').style.display"), "none");
    EXPECT_TRUE(page_.SetElementVisible(sel, true));
    EXPECT_EQ(Eval("document.getElementById('sel').style.display"), "block");
    EXPECT_FALSE(page_.SetElementVisible(PageObject(), true));
}

TEST_F(WebPageTest, ShowsAPopupAboveThePageAndHidesIt) {
    // Arguments: left, top, width, height, HTML, background colour as 0xBBGGRR, border width; with
    // no border colour given, the border comes out rgb(192, 192, 192).
    const PageObject popup = page_.ShowPopup(20, 30, 120, 40, gbk("<b>提示</b>"), 0x0080FF, 2);
    ASSERT_FALSE(popup.IsEmpty());
    // The hit test at 25,35 returns the pop-up's host element, since its content sits in a shadow
    // root, showing the pop-up lies above the page where it was placed.
    EXPECT_TRUE(PageCall::Logical(popup, "return o === a[0];", {page_.ElementAtPoint(25, 35)}));
    EXPECT_EQ(PageCall::Text(popup, "return o.shadowRoot.firstChild.innerHTML;"), gbk("<b>提示</b>"));
    // 0x0080FF becomes red 255, green 128, blue 0, just as ColourText writes it as FF8000.
    EXPECT_EQ(PageCall::Text(popup, "return o.shadowRoot.firstChild.style.backgroundColor;"), "rgb(255, 128, 0)");
    EXPECT_EQ(PageCall::Text(popup, "return o.shadowRoot.firstChild.style.border;"),
              "2px solid rgb(192, 192, 192)");
    // HidePopup takes the pop-up out of the document, so isConnected reads false.
    page_.HidePopup(popup);
    EXPECT_FALSE(PageCall::Logical(popup, "return o.isConnected;"));

    // With an element given last, left and top count from that element: outer sits at 100,50, so
    // 5,6 become 105px and 56px.
    const PageObject anchored =
        page_.ShowPopup(5, 6, 10, 10, "x", 0xFFFFFF, 1, 0xC0C0C0, page_.ElementByNameOrId("outer", 0));
    EXPECT_EQ(PageCall::Text(anchored, "return o.style.left + ' ' + o.style.top;"), "105px 56px");
    // A bubbling mousedown dispatched on the body stands for a press outside the pop-up.
    browser_->Eval("document.body.dispatchEvent(new MouseEvent('mousedown', {bubbles: true}))");
    EXPECT_FALSE(PageCall::Logical(anchored, "return o.isConnected;")) << "a press outside closes it";
    page_.HidePopup(page_.ElementByNameOrId("outer", 0));
    EXPECT_FALSE(page_.ElementByNameOrId("outer", 0).IsEmpty()) << "only pop-ups are hidden";
}

TEST_F(WebPageTest, OpensFilesAndAddressesExternally) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file name with non-ASCII characters checks that the path survives the trip through UTF-8
    // into a file URL.
    const QString path = dir.filePath(QString::fromUtf8("试卷.htm"));
    ASSERT_TRUE(testing::WriteTestFile(path, ""));

    OpenedUrls opened;
    // Both schemes go to the local object's slot, so nothing reaches the desktop; the handlers are
    // removed again before opened is destroyed.
    QDesktopServices::setUrlHandler("file", &opened, "Open");
    QDesktopServices::setUrlHandler("http", &opened, "Open");
    page_.OpenExternally(path.toUtf8().toStdString());
    page_.OpenExternally("http://example.invalid/a b");
    // A missing file is still handed over as its file URL.
    page_.OpenExternally(dir.filePath("missing.htm").toUtf8().toStdString());
    // An empty address opens nothing, so four calls give three URLs.
    page_.OpenExternally("");
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("http");

    ASSERT_EQ(opened.urls.size(), 3u);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(path)) << opened.urls[0].toString().toStdString();
    // Only the host is compared, so the way the space in the path is encoded does not matter here.
    EXPECT_EQ(opened.urls[1].host(), "example.invalid");
    EXPECT_EQ(opened.urls[2], QUrl::fromLocalFile(dir.filePath("missing.htm")));
}

// Last, because it leaves the written page for a loaded one.
TEST_F(WebPageTest, NavigatesAwayAndKeepsTheDocumentButNotItsElements) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("second.htm");
    ASSERT_TRUE(testing::WriteTestFile(
        path, "<html><head><title>Second</title></head><body><p id=\"intro\">other</p></body></html>"));

    // Taken before leaving, to check afterwards that it no longer reads anything.
    const PageObject old_intro = page_.ElementByNameOrId("intro", 0);
    page_.Navigate(path.toUtf8().toStdString());
    // Navigation finishes later, so the new title and a complete readyState are waited for before
    // anything is read.
    ASSERT_TRUE(browser_->WaitUntil("document.title === 'Second' && document.readyState === 'complete'"));
    // page_ reads the new document without being attached again.
    EXPECT_EQ(page_.PageText("title"), "Second");
    EXPECT_EQ(page_.InnerText(old_intro), "") << "a reference into the old page denotes nothing";
    EXPECT_EQ(page_.InnerText(page_.ElementByNameOrId("intro", 0)), "other");
}

}  // namespace
}  // namespace examdesk

#include "web_page_test.moc"
