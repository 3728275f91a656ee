// The marked page as the browser shows it: what a student typed stays text.
#include "core/paper_page.h"

#include <QString>

#include <gtest/gtest.h>

#include "tests/core/support/paper_fixture.h"
#include "store/scratch_folder.h"
#include "tests/core/support/temp_folder.h"
#include "tests/page/test_browser.h"

namespace examdesk {
namespace {

using testing::AddQuestion;
using testing::EmptyPaper;
using testing::Question;

class MarkedPageTest : public testing::BrowserSuite<MarkedPageTest> {
protected:
    MarkedPageTest() : temp_(dir_.path()) {}

    // Every type answered with `answer`: a wrong and a right single choice,
    // multiple choice, true/false, fill-in blanks wrong, right and partly
    // right, and a subjective answer.
    static ExamSession PaperAnsweredWith(const std::string& answer) {
        ExamSession session = EmptyPaper();
        AddQuestion(session, kSingleChoice, Question(1, "A", answer, "<i>ana</i>"), "<p>q</p>");
        AddQuestion(session, kSingleChoice, Question(1, answer, answer), "<p>q</p>");
        AddQuestion(session, kMultipleChoice, Question(1, "AB", answer), "<p>q</p>");
        AddQuestion(session, kTrueFalse, Question(1, "√", answer), "<p>q</p>");
        AddQuestion(session, kFillIn, Question(2, "k\tk", answer + "\t" + answer), "<p>q</p>");
        AddQuestion(session, kFillIn, Question(2, "k\tz", "k\t" + answer), "<p>q</p>");
        AddQuestion(session, kSubjective, Question(2, "", answer, "std"), "<p>q</p>");
        return session;
    }

    // Loads the marked page of the session; false when it could not be shown.
    bool Show(const ExamSession& session) {
        const PageFile page = WritePaperPage(session, PageKind::kMarked);
        return page.written && browser_->view()->Navigate(QString::fromStdString(page.path));
    }

    int ElementCount() const {
        return browser_->Eval("document.getElementsByTagName('*').length").toInt();
    }

    store::testing::ScratchFolder dir_;
    testing::TempFolderIs temp_;
};

TEST_F(MarkedPageTest, TypedMarkupAddsNoElementAndShowsAsTyped) {
    ASSERT_TRUE(Show(PaperAnsweredWith("x")));
    const int plain_elements = ElementCount();
    ASSERT_GT(plain_elements, 0);

    const char* answers[] = {
        "<img src=x onerror=\"document.body.style.background='red'\">",
        "</FONT>", "<b>", "<i>", "a<b", "&amp;", "\"", "<script>document.title='x'</script>",
    };
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(Show(PaperAnsweredWith(answer)));
        EXPECT_EQ(ElementCount(), plain_elements);
        EXPECT_EQ(browser_->Eval("document.images.length").toInt(), 0);
        const QString text = browser_->Eval("document.body.innerText").toString();
        const QString typed = QString::fromUtf8(answer);
        // The choice questions and the blanks all show the answer as typed.
        EXPECT_EQ(text.count("你的回答是：[" + typed + "]"), 4);
        EXPECT_TRUE(text.contains("你的回答是：[" + typed + "," + typed + "]"));
        EXPECT_TRUE(text.contains("你的回答是：[k," + typed + "]"));
        EXPECT_TRUE(text.contains("分)：[" + typed + "]"));
        // The library's own markup still is markup.
        EXPECT_TRUE(browser_->Eval("document.getElementsByTagName('i').length == 1").toBool());
    }
}

}  // namespace
}  // namespace examdesk
