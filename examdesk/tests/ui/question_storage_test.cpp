// In the single-question window each question starts with empty storage:
// what one question's script kept (the window's name, local and session
// storage, IndexedDB) is not there for the next.
#include <QListWidget>
#include <QPushButton>

#include "platform/browser_control.h"
#include "support/page_settle.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/question_window.h"

namespace examdesk {
namespace {

class QuestionStorageTest : public testing::DemoExam {
protected:
    static QString Text(platform::BrowserControl* browser) {
        return browser->RunScript("document.body ? document.body.innerText : ''").toString();
    }

    // Shows question `row` of the list and waits until its page is there.
    static void ShowQuestion(QuestionWindow* single, int row, const QString& before) {
        single->question_list()->setCurrentRow(row);
        ASSERT_TRUE(testing::WaitUntil([&] {
            const QString shown = Text(single->browser());
            return !shown.isEmpty() && shown != before;
        }));
    }

    static bool Settle(platform::BrowserControl* browser, const QString& condition) {
        return platform::test_support::SettleInPage(*browser, condition, 10000);
    }

    // Every kind of storage as the page's script sees it: the window's name,
    // the keys of local and session storage and the names of the IndexedDB
    // databases, "|" between them.
    static QString Storage(platform::BrowserControl* browser) {
        browser->RunScript(
            "window.stored = undefined;"
            "indexedDB.databases().then(function (list) {"
            "  window.stored = [window.name, Object.keys(localStorage).join(), Object.keys(sessionStorage).join(),"
            "                   list.map(function (d) { return d.name; }).join()].join('|'); });"
            "true");
        if (!Settle(browser, "typeof window.stored === 'string'")) return "no answer";
        return browser->RunScript("window.stored").toString();
    }
};

TEST_F(QuestionStorageTest, EachQuestionStartsWithEmptyStorage) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    QuestionWindow* single = OpenQuestionWindow();
    ASSERT_NE(single, nullptr);
    platform::BrowserControl* browser = single->browser();
    ASSERT_NO_FATAL_FAILURE(ShowQuestion(single, 1, ""));

    // The first question's script keeps something of every kind.
    browser->RunScript(
        "window.name = 'kept'; localStorage.setItem('local', '1'); sessionStorage.setItem('session', '1');"
        "var request = indexedDB.open('kept');"
        "request.onupgradeneeded = function () { request.result.createObjectStore('answers'); };"
        "request.onsuccess = function () { request.result.close(); window.written = true; };"
        "true");
    ASSERT_TRUE(Settle(browser, "window.written === true"));
    ASSERT_EQ(Storage(browser), "kept|local|session|kept") << "the question itself finds what it kept";

    // The next question, and the first one shown again, find nothing.
    const QString first = Text(browser);
    ASSERT_NO_FATAL_FAILURE(ShowQuestion(single, 2, first));
    EXPECT_EQ(Storage(browser), "|||");
    ASSERT_NO_FATAL_FAILURE(ShowQuestion(single, 1, Text(browser)));
    EXPECT_EQ(Text(browser), first);
    EXPECT_EQ(Storage(browser), "|||");
}

}  // namespace
}  // namespace examdesk
