// The exam's pages behind their walls: a page's script cannot send 网页 to
// an address of its own, and a page whose render process is killed is shown
// again, once, and the window says so without a box.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>

#include <csignal>

#include <QLabel>

#include "platform/browser_control.h"
#include "platform/program_page.h"
#include "platform/wait_pumping.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/question_page.h"
#include "ui/question_window.h"

namespace examdesk {
namespace {

class PageWallsTest : public testing::DemoExam {
protected:
    // Kills the render process of `browser` and waits until the window has
    // shown its page again.
    static void KillRenderer(platform::BrowserControl* browser) {
        const qint64 pid = browser->page()->renderProcessPid();
        ASSERT_GT(pid, 0);
        QSignalSpy ended(browser, &platform::BrowserControl::RenderingEnded);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        ASSERT_TRUE(ended.wait(20000));
    }

    static QString Text(platform::BrowserControl* browser) {
        return browser->RunScript("document.body ? document.body.innerText : ''").toString();
    }
};

TEST_F(PageWallsTest, TheWebButtonOpensThePageTheProgramWroteWhereverAScriptWent) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    platform::BrowserControl* browser = window().browser();
    const QString written = browser->Address();
    ASSERT_TRUE(QFileInfo(QUrl(written).toLocalFile()).isFile()) << written.toStdString();

    browser->RunScript("location.href = 'file:///etc/hostname'; history.pushState(null, '', '#elsewhere'); true");
    platform::WaitPumping(500000);
    window().findChild<QPushButton*>("按钮_显示网页")->click();
    ASSERT_FALSE(opened_.opened.empty());
    EXPECT_EQ(opened_.opened.back(), QUrl(written));
    EXPECT_TRUE(Text(browser).contains(QString::fromUtf8("中国的首都是哪座城市")));
}

// The engine makes its "about:" documents without asking the program; a
// question that goes there leaves the paper in place all the same, and
// 另存 copies the paper, not the engine's page.
TEST_F(PageWallsTest, AQuestionThatGoesToAnEnginePageLeavesThePaperAndItsCopy) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    platform::BrowserControl* browser = window().browser();
    const QString written = browser->Address();
    QSignalSpy loads(browser, &QWebEngineView::loadFinished);
    browser->RunScript("location.href = 'about:srcdoc'; true");
    ASSERT_TRUE(loads.wait(10000));
    ASSERT_TRUE(testing::WaitUntil([&] {
        return browser->RunProgramScript("document.body ? document.body.innerText : ''")
            .toString()
            .contains(QString::fromUtf8("中国的首都是哪座城市"));
    }));
    EXPECT_EQ(browser->Address(), written);

    QApplication::clipboard()->setText("before");
    window().findChild<QPushButton*>("按钮_试卷另存为")->click();
    EXPECT_NE(FindBox("试卷内容已经复制！"), nullptr);
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QString::fromUtf8("中国的首都是哪座城市")));
    EXPECT_FALSE(QApplication::clipboard()->text().contains("about")) << QApplication::clipboard()->text().toStdString();
}

TEST_F(PageWallsTest, AKilledPaperPageIsShownAgainOnceWithoutABox) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    platform::BrowserControl* browser = window().browser();
    platform::ProgramPage& page = *window().program_page();
    const QString written = browser->Address();
    KillRenderer(browser);

    ASSERT_TRUE(testing::WaitUntil([&] { return page.shown(); }, 60000));
    EXPECT_EQ(window().StatusText(0),
              QString::fromUtf8("显示试卷的网页意外中止，正在重新显示。答题卡上的答案没有丢失。"));
    EXPECT_EQ(browser->Address(), written);
    EXPECT_TRUE(Text(browser).contains(QString::fromUtf8("中国的首都是哪座城市")));

    // A page that ends its renderer every time is shown again only once:
    // then the view says that it cannot be shown.
    KillRenderer(browser);
    ASSERT_TRUE(testing::WaitUntil([&] { return page.cannot_show(); }, 60000));
    EXPECT_TRUE(page.notice()->isVisible());
    EXPECT_EQ(page.notice()->text(),
              QString::fromUtf8("显示试卷的网页出错，试卷无法显示。答题卡上的答案没有丢失，可以继续答题。"));
    EXPECT_EQ(Text(browser), "");
    EXPECT_TRUE(dialogs_.shown().empty()) << "no box about the page";
}

TEST_F(PageWallsTest, AKilledQuestionPageIsWrittenAgainOnceWithoutABox) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    QuestionWindow* single = OpenQuestionWindow();
    ASSERT_NE(single, nullptr);
    QuestionPage& page = *single->question_page();
    single->question_list()->setCurrentRow(2);
    ASSERT_TRUE(testing::WaitUntil([&] { return page.shown(); }, 60000));
    const QString shown = Text(single->browser());
    ASSERT_FALSE(shown.isEmpty());

    KillRenderer(single->browser());
    ASSERT_TRUE(testing::WaitUntil([&] { return page.shown(); }, 60000));
    EXPECT_EQ(single->StatusText(0),
              QString::fromUtf8("显示题目的网页意外中止，正在重新显示。你的答案没有丢失。"));
    EXPECT_EQ(Text(single->browser()), shown);
    EXPECT_EQ(single->question_list()->currentRow(), 2);

    // Once per page: the second end leaves it empty and says so.
    KillRenderer(single->browser());
    ASSERT_TRUE(testing::WaitUntil([&] { return page.cannot_show(); }, 60000));
    EXPECT_TRUE(page.notice()->isVisible());
    EXPECT_EQ(page.notice()->text(),
              QString::fromUtf8("显示本题的网页出错，本题无法显示。你的答案没有丢失，可以继续答题。"));
    EXPECT_EQ(Text(single->browser()), "");
    EXPECT_TRUE(dialogs_.shown().empty()) << "no box about the page";

    // The next question is written as ever.
    single->question_list()->setCurrentRow(3);
    ASSERT_TRUE(testing::WaitUntil([&] { return page.shown(); }, 60000));
    EXPECT_FALSE(page.notice()->isVisible());
    EXPECT_FALSE(Text(single->browser()).isEmpty());
    EXPECT_NE(Text(single->browser()), shown);
}

}  // namespace
}  // namespace examdesk
