// 另存 puts the whole paper on the clipboard for a word processor, whatever
// holds the focus in the page, and says it copied only when the clipboard
// really holds the paper.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>

#include <csignal>

#include "platform/browser_control.h"
#include "tests/ui/support/demo_exam.h"

namespace examdesk {
namespace {

using testing::WaitUntil;

class SavePageTest : public testing::DemoExam {
protected:
    void ClickSave() { window().findChild<QPushButton*>("按钮_试卷另存为")->click(); }
    static bool WritePage(const QString& path, const QString& html) {
        QFile file(path);
        const QByteArray bytes = html.toUtf8();
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QString ClipboardText() { return QApplication::clipboard()->text(); }
    static QString ClipboardHtml() {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data != nullptr ? data->html() : QString();
    }
};

TEST_F(SavePageTest, CopiesThePaperWithTheFocusKeptInAFieldOfThePage) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    platform::BrowserControl* browser = window().browser();
    // A paper whose question holds a field, and a script that takes the
    // focus back to it whenever it leaves.
    const QString page = QString::fromStdString(dir_ / "field.htm");
    ASSERT_TRUE(WritePage(
        page, QString::fromUtf8("<html><head><meta charset=\"utf-8\"></head><body>"
                                "<p>第 1 题 中国的首都是哪座城市？</p><input id=\"f\">"
                                "<script>var f = document.getElementById('f');"
                                "f.addEventListener('blur', function () { setTimeout(function () { f.focus(); }, 0); });"
                                "</script></body></html>")));
    ASSERT_TRUE(browser->Navigate(page));
    ASSERT_TRUE(browser->RunScript("f.focus(); f.value = 'typed'; f.select(); document.activeElement === f").toBool());
    QApplication::clipboard()->setText("before");

    ClickSave();
    const auto* box = FindBox("试卷内容已经复制！");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->style, store::box::kIconInformation);
    EXPECT_TRUE(ClipboardText().contains(QString::fromUtf8("中国的首都是哪座城市"))) << ClipboardText().toStdString();
    EXPECT_TRUE(ClipboardHtml().contains(QString::fromUtf8("中国的首都是哪座城市")));
    EXPECT_TRUE(ClipboardHtml().contains("<input")) << "the field goes with the paper";
    EXPECT_FALSE(ClipboardHtml().contains("<script")) << "the page's script stays behind";
    EXPECT_TRUE(browser->RunScript("document.activeElement === f && f.value === 'typed'").toBool())
        << "the student's field is left as it was";

    // Pressed again, with the focus still there: copied again.
    QApplication::clipboard()->setText("between");
    dialogs_.Clear();
    ClickSave();
    EXPECT_NE(FindBox("试卷内容已经复制！"), nullptr);
    EXPECT_TRUE(ClipboardText().contains(QString::fromUtf8("中国的首都是哪座城市")));
}

TEST_F(SavePageTest, APageThatDoesNotAnswerIsNotReportedCopied) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    platform::BrowserControl* browser = window().browser();
    QApplication::clipboard()->setText("before");
    // The paper's renderer hangs for good.
    browser->page()->runJavaScript("for (;;) {}");

    ClickSave();
    EXPECT_EQ(FindBox("试卷内容已经复制！"), nullptr);
    const auto* box = FindBox("没有复制！");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->style, store::box::kIconWarning);
    EXPECT_EQ(box->text, "试卷页面没有响应，试卷内容没有复制到剪贴板上。");
    EXPECT_EQ(ClipboardText(), "before");

    // The hung renderer goes; the paper is shown again.
    const qint64 pid = browser->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    QSignalSpy ended(browser, &platform::BrowserControl::RenderingEnded);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(ended.wait(30000));
}

}  // namespace
}  // namespace examdesk
