// A page's script asks for boxes of every kind and tries to keep the view
// where it is; in the real browser control no box shows, every call is
// answered at once, and the program's next page loads whatever the page
// left running.
#include "platform/browser_control.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/page_settle.h"
#include "support/qt_printers.h"

namespace platform {
namespace {

// Every window that shows on the screen while it watches (tool tips aside).
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowType() != Qt::ToolTip &&
                !widget->testAttribute(Qt::WA_DontShowOnScreen)) {
                shown << QString::fromLatin1(widget->metaObject()->className());
            }
        }
        return false;
    }

    QStringList shown;
};

class PageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        browser_.resize(500, 400);
        browser_.show();
        watch_ = std::make_unique<ShownWindows>();
    }

    QString Write(const QString& name, const QString& body) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(QString("<html><body style=\"height: 300px\">%1</body></html>").arg(body).toUtf8());
        return path;
    }

    // Lets the page work until `condition` holds, at most `bound_ms`.
    bool Settle(const QString& condition, int bound_ms = 10000) {
        return test_support::SettleInPage(browser_, condition, bound_ms);
    }

    // A real click of the student's, which lets the page's script ask for
    // what needs one.
    void Click() {
        ASSERT_NE(browser_.focusProxy(), nullptr);
        QTest::mouseClick(browser_.focusProxy(), Qt::LeftButton, {}, QPoint(250, 250));
    }

    QTemporaryDir dir_;
    BrowserControl browser_;
    std::unique_ptr<ShownWindows> watch_;
};

TEST_F(PageBoxesTest, BoxesShowNothingAndAnswerAtOnce) {
    ASSERT_TRUE(browser_.Navigate(Write("page.htm", R"(<input type="file" id="f"><input type="color" id="c">
<script>
window.seen = [];
function note(what) { window.seen.push(what); }
note('alert ' + alert('x'));
note('confirm ' + confirm('x'));
note('prompt ' + prompt('x', 'typed'));
print();
note('printed');
document.addEventListener('click', function (event) {
  if (!event.isTrusted) return;
  document.getElementById('f').click();
  document.getElementById('c').click();
  Notification.requestPermission().then(function (p) { note('notification ' + p); });
  navigator.geolocation.getCurrentPosition(function () { note('location given'); },
                                           function () { note('location refused'); });
  document.body.requestFullscreen().then(function () { note('full screen'); },
                                         function () { note('full screen refused'); });
});
</script>)")));
    Click();
    ASSERT_TRUE(Settle("window.seen.length >= 7")) << browser_.RunScript("window.seen.join()").toString().toStdString();
    QStringList seen = browser_.RunScript("window.seen.join('\\n')").toString().split('\n');
    seen.sort();
    EXPECT_EQ(seen.join(", ").toStdString(), "alert undefined, confirm false, full screen refused, location refused, "
                                             "notification denied, printed, prompt null");

    // The engine's own boxes, asked for from a world the page cannot
    // change, answer the same; a loop of them comes back at once.
    EXPECT_EQ(browser_.RunProgramScript("String(alert('x'))"), "undefined");
    EXPECT_EQ(browser_.RunProgramScript("confirm('x')"), false);
    EXPECT_EQ(browser_.RunProgramScript("prompt('x', 'typed') === null"), true);
    EXPECT_EQ(browser_.RunProgramScript("for (var i = 0; i < 100; ++i) { alert(i); confirm(i); prompt(i); } 'done'",
                                        30000),
              "done");

    EXPECT_TRUE(watch_->shown.isEmpty()) << watch_->shown.join(", ").toStdString();
    for (const QDialog* box : browser_.findChildren<QDialog*>()) {
        EXPECT_FALSE(box->isVisible()) << box->metaObject()->className();
    }
    EXPECT_EQ(browser_.RunScript("document.getElementById('c').value"), "#000000") << "no colour was chosen";
}

// What a question leaves running when the program shows the next page: a
// loop of boxes, a leave question, handlers that never end.
TEST_F(PageBoxesTest, TheNextPageLoadsWhateverThePageLeftRunning) {
    const QString next = Write("next.htm", "<p>next</p>");
    const struct {
        const char* name;
        const char* script;
        bool runs_on = false;  // start() begins a script that never ends
    } pages[] = {
        {"box loop", "start = function () { setTimeout(function () { for (;;) alert('x'); }, 0); };", true},
        {"leave question",
         "onbeforeunload = function (e) { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; };"},
        {"endless leave handler", "onbeforeunload = function () { for (;;) {} };"},
        {"endless unload handler", "onunload = function () { for (;;) {} };"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        ASSERT_TRUE(browser_.Navigate(Write(QString(page.name) + ".htm",
                                            QString("<p>question</p><script>window.clicks = 0;"
                                                    "addEventListener('click', function () { ++window.clicks; });"
                                                    "var start = function () {}; %1</script>")
                                                .arg(page.script))));
        // The student has clicked the page, as the engine wants before it
        // asks to leave.
        Click();
        ASSERT_TRUE(Settle("window.clicks > 0"));
        browser_.RunScript("start(); true");
        if (page.runs_on) {
            // Once started, the page answers nothing more.
            bool answered = true;
            QElapsedTimer clock;
            clock.start();
            while (answered && clock.elapsed() < 20000) browser_.RunScript("0", 200, &answered);
            ASSERT_FALSE(answered);
        }

        QSignalSpy ended(&browser_, &BrowserControl::RenderingEnded);
        ASSERT_TRUE(browser_.Navigate(next));
        EXPECT_EQ(browser_.RunScript("document.body.textContent"), "next");
        EXPECT_EQ(browser_.Address(), QUrl::fromLocalFile(next).toString());
        EXPECT_EQ(ended.count(), 0);
    }
    EXPECT_TRUE(watch_->shown.isEmpty()) << watch_->shown.join(", ").toStdString();
}

}  // namespace
}  // namespace platform
