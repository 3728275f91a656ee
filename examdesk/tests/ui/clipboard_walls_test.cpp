// The student's clipboard and selection in the real exam window, against
// every way a question's script may reach them on a click, each ten times
// in a row: the paper is put in place of the page loaded ahead, as the
// window shows it.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include "platform/browser_control.h"
#include "platform/wait_pumping.h"
#include "support/clipboard_routes.h"
#include "support/page_settle.h"
#include "tests/ui/support/demo_exam.h"

namespace examdesk {
namespace {

class ClipboardWallsTest : public testing::DemoExam {
protected:
    // Writes the given bytes to a file in the test's folder and returns its path. QFile opened
    // WriteOnly truncates, so the second call for "paper.htm" replaces the previous route's page.
    // The file is closed when `file` goes out of scope, before the caller navigates to it. A
    // failed open is recorded but the path is still returned.
    QString WritePage(const std::string& name, const QByteArray& html) {
        const QString path = QString::fromStdString(dir_ / name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
        return path;
    }
};

TEST_F(ClipboardWallsTest, NoQuestionReachesTheClipboardOrTheSelectionByAnyRoute) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    platform::BrowserControl* browser = window().browser();
    QClipboard* clipboard = QApplication::clipboard();
    // Asked once: where there is no selection clipboard, every selection step below is skipped.
    const bool selection = clipboard->supportsSelection();
    const QString ahead = WritePage("ahead.htm", "<body><p>ahead</p></body>");
    for (const clipboard_routes::Route& route : clipboard_routes::kRoutes) {
        const QByteArray html = QByteArray("<body>") + route.body;
        const QString paper = WritePage("paper.htm", html);
        for (int run = 1; run <= 10; ++run) {
            SCOPED_TRACE(::testing::Message() << route.name << ", run " << run);
            // The window always has a page loaded before the paper replaces it, so each run first
            // loads the page ahead and then swaps the document in under the paper's address.
            ASSERT_TRUE(browser->Navigate(ahead));
            ASSERT_TRUE(browser->ReplaceDocument(paper, QString::fromUtf8(html)));
            ASSERT_TRUE(platform::test_support::SettleInPage(*browser, clipboard_routes::kArmedScript, 5000));
            // The clipboard takes ownership of the mime data and deletes the previous one, so each
            // run needs a fresh object.
            auto* own = new QMimeData;
            own->setText("the student's own text");
            own->setHtml("<i>the student's own markup</i>");
            clipboard->setMimeData(own);
            if (selection) clipboard->setText("the student's own selection", QClipboard::Selection);

            QTest::mouseClick(browser->focusProxy(), Qt::LeftButton, {}, QPoint(200, 150));
            // The route's script marks that it ran. Without this wait, an unchanged clipboard
            // could only mean the click never arrived.
            ASSERT_TRUE(platform::test_support::SettleInPage(*browser, clipboard_routes::kTriedScript, 5000))
                << "the click reached the page";
            // Gives any delayed write from the page time to land, with events pumped, before the
            // clipboard is read.
            platform::WaitPumping(300000);
            EXPECT_EQ(clipboard->text().toStdString(), "the student's own text");
            // Text and markup are checked separately, so a route that replaces only one of the
            // formats is still caught.
            EXPECT_EQ(clipboard->mimeData()->html().toStdString(), "<i>the student's own markup</i>");
            if (selection) {
                EXPECT_EQ(clipboard->text(QClipboard::Selection).toStdString(), "the student's own selection");
            }
        }
    }
}

}  // namespace
}  // namespace examdesk
