// Markup from elsewhere entering the editor by its paste button, by Ctrl+V
// and by a drop: only what is safe for question content stays. The control
// here has the page's scripts on, so anything left that could run would.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <functional>

#include "platform/browser_control.h"
#include "platform/wait_pumping.h"
#include "support/hostile_markup.h"
#include "support/qt_printers.h"

namespace platform {
namespace {

class SafeMarkupTest : public ::testing::Test {
protected:
    void SetUp() override {
        browser_.resize(500, 400);
        browser_.show();
        ASSERT_TRUE(browser_.Navigate("about:blank"));
        browser_.SetEditMode(true);
    }

    void Empty() { ASSERT_TRUE(browser_.ClearDocument()); }

    static void PutOnClipboard(const QString& html, const QString& text) {
        auto* data = new QMimeData;
        data->setHtml(html);
        data->setText(text);
        QApplication::clipboard()->setMimeData(data);
    }

    void PasteButton(const QString& html) {
        PutOnClipboard(html, "text");
        ASSERT_TRUE(browser_.SendCommand(BrowserControl::kPaste));
    }
    void KeyboardPaste(const QString& html) {
        PutOnClipboard(html, "text");
        browser_.setFocus();
        QWidget* target = browser_.focusProxy() ? browser_.focusProxy() : &browser_;
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        Settle("document.body.textContent.indexOf('after') >= 0");
    }
    // A drop from another program, as the page receives it.
    void Drop(const QString& html) {
        browser_.RunScript(
            QString("var data = new DataTransfer(); data.setData('text/html', %1);"
                    "data.setData('text/plain', 'text');"
                    "document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data,"
                    "  bubbles: true, cancelable: true, clientX: 5, clientY: 5}));")
                .arg(Literal(html)));
        Settle("document.body.textContent.indexOf('after') >= 0");
    }

    static QString Literal(const QString& text) {
        QString escaped = text;
        escaped.replace("\\", "\\\\").replace("'", "\\'").replace("\n", "\\n");
        return "'" + escaped + "'";
    }

    void Settle(const char* script) {
        for (int i = 0; i < 40 && browser_.RunScript(script) != true; ++i) WaitPumping(50000);
    }

    // Every element offered the events that would start a handler left
    // behind; then whether one ran.
    bool HandlerRan() {
        browser_.RunScript(hostile::kOfferEventsScript);
        WaitPumping(200000);
        return browser_.RunScript(hostile::kRanScript).toBool();
    }

    // What the body holds beyond safe question content: an unknown element,
    // an event handler, or an address with another scheme.
    QString Unsafe() {
        return browser_
            .RunScript(
                "var kept = /^(a|abbr|address|b|big|blockquote|br|caption|center|cite|code|col|"
                "colgroup|dd|del|dfn|div|dl|dt|em|font|h[1-6]|hr|i|img|ins|kbd|li|ol|p|pre|q|s|"
                "samp|small|span|strike|strong|sub|sup|table|tbody|td|tfoot|th|thead|tr|tt|u|ul|"
                "var)$/;"
                "Array.from(document.body.querySelectorAll('*')).filter(function (e) {"
                "  return !kept.test(e.localName) || e.namespaceURI !== document.body.namespaceURI"
                "      || Array.from(e.attributes).some(function (a) {"
                "           return /^(on|id$|name$|srcset|formaction|action|xlink)/i.test(a.name) ||"
                "                  (/^(src|href)$/.test(a.name) &&"
                "                   /^\\s*[a-z][a-z0-9+.-]*:/i.test(a.value) &&"
                "                   !/^\\s*(https?:|file:|mailto:|data:image\\/)/i.test(a.value)) ||"
                "                  /url\\(/i.test(a.value); });"
                "}).map(function (e) { return e.outerHTML; }).join(' | ')")
            .toString();
    }

    BrowserControl browser_;
};

TEST_F(SafeMarkupTest, KnownBypassesRunNothingWhicheverWayTheyArrive) {
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> ways = {
        {"paste button", [this](const QString& html) { PasteButton(html); }},
        {"Ctrl+V", [this](const QString& html) { KeyboardPaste(html); }},
        {"drop", [this](const QString& html) { Drop(html); }},
    };
    for (const auto& [way, bring] : ways) {
        for (const char* markup : hostile::kBypasses) {
            Empty();
            bring(QString::fromUtf8("<p>before</p>") + markup + "<p>after</p>");
            const QString body = browser_.BodyInnerHtml();
            EXPECT_FALSE(HandlerRan()) << way << ": " << markup << "\n" << body.toStdString();
            EXPECT_EQ(Unsafe(), "") << way << ": " << markup;
            // (Some cases swallow what follows them as the text of an element.)
            EXPECT_TRUE(body.startsWith("<p>before</p>"))
                << way << ": " << markup << "\n" << body.toStdString();
            EXPECT_EQ(browser_.Address(), "about:blank") << way << ": " << markup;
        }
    }
}

// Text, formatting, tables, lists, pictures and links come through as they
// were; a style keeps what fetches nothing.
TEST_F(SafeMarkupTest, QuestionContentKeepsItsFormattingPicturesAndLinks) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"<p>a <b>b</b> <i>i</i> <u>u</u> <s>s</s> x<sub>2</sub>y<sup>3</sup></p>", nullptr},
        {"<table border=\"1\" cellpadding=\"2\"><tbody><tr><td colspan=\"2\" align=\"center\">c"
         "</td></tr></tbody></table>",
         nullptr},
        {"<ol type=\"A\"><li>one</li><li>two</li></ol><ul><li>u</li></ul>", nullptr},
        {"<p><font color=\"#ff0000\" size=\"5\" face=\"宋体\">字</font></p>", nullptr},
        {"<p><img src=\"data:image/png;base64,iVBORw0KGgo=\"><img src=\"http://w/a.gif\">"
         "<img src=\"/tmp/a.png\" width=\"20\" height=\"10\" alt=\"a\"></p>",
         nullptr},
        {"<p><a href=\"file:///data:myfile/doc;base64,QQ==\">附件</a> "
         "<a href=\"https://example.com/\">web</a></p>",
         nullptr},
        {"<p><span style=\"color: red; font-weight: bold\">s</span></p>", nullptr},
        {"<p><span style=\"color: red; background-image: url(http://x/a.png)\">s</span></p>",
         "<p><span style=\"color: red;\">s</span></p>"},
        {"<p>a &lt;b&gt; &amp; c</p>", nullptr},
        {"<section><p>in <o:p>word</o:p></p></section>", "<p>in word</p>"},
        {"<p><img src=\"data:image/svg+xml;base64,PHN2Zz4=\">x</p>", "<p>x</p>"},
    };
    for (const auto& [markup, expected] : cases) {
        Empty();
        PasteButton(QString::fromUtf8(markup));
        EXPECT_EQ(browser_.BodyInnerHtml(), QString::fromUtf8(expected ? expected : markup));
    }
}

// The engine's own insertion of a style sheet link next to a style element
// ended the page's process: such a paste now goes through the cleaning, and
// the editor goes on at once.
TEST_F(SafeMarkupTest, AStyleSheetPastedByKeyboardLeavesTheEditorWorking) {
    bool ended = false;
    QObject::connect(browser_.page(), &QWebEnginePage::renderProcessTerminated, &browser_,
                     [&ended] { ended = true; });
    Empty();
    browser_.PasteHtml("<p>a</p>");
    browser_.SelectAll();
    KeyboardPaste(
        "<link rel=\"stylesheet\" href=\"https://example.com/a.css\"><style>p{color:red}</style>"
        "<p>x after</p>");
    WaitPumping(500000);
    EXPECT_FALSE(ended);
    bool answered = false;
    EXPECT_EQ(browser_.BodyInnerHtml(&answered), "<p>x after</p>");
    EXPECT_TRUE(answered);
    ASSERT_TRUE(browser_.ExecCommand("insertText", "typed"));
    EXPECT_EQ(browser_.BodyInnerHtml(), "<p>x aftertyped</p>");
}

// Text and pictures from the clipboard keep going in as the engine puts them.
TEST_F(SafeMarkupTest, KeyboardPasteOfTextStaysText) {
    Empty();
    QApplication::clipboard()->setText("a<b & c after");
    browser_.setFocus();
    QWidget* target = browser_.focusProxy() ? browser_.focusProxy() : &browser_;
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    Settle("document.body.textContent.indexOf('after') >= 0");
    EXPECT_EQ(browser_.BodyInnerHtml(), "a&lt;b &amp; c after");
}

// The save reads only the document that was being edited.
TEST_F(SafeMarkupTest, TheEditingDocumentIsTheOnlyOneRead) {
    ASSERT_TRUE(browser_.ClearDocument());
    browser_.PasteHtml("<p>q</p>");
    bool answered = false;
    EXPECT_EQ(browser_.EditingBodyOuterHtml(&answered), std::optional<QString>("<body><p>q</p></body>"));
    EXPECT_TRUE(answered);
    // The page itself cannot take the mark over.
    browser_.RunScript("window.editingDocumentMark = 'x'");
    EXPECT_TRUE(browser_.EditingBodyOuterHtml().has_value());

    ASSERT_TRUE(browser_.Navigate("data:text/html,<p>elsewhere</p>"));
    answered = false;
    EXPECT_EQ(browser_.EditingBodyOuterHtml(&answered), std::nullopt);
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace platform
