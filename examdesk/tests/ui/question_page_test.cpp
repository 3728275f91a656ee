// The single-question window shows each question in a document of its own:
// what one question's script left running (timers, observers, listeners,
// globals) does not reach the next question, and the heading never stands
// over another question's page, however busy the page's renderer is.
#include <QLabel>
#include <QListWidget>
#include <QWebEnginePage>

#include <string>

#include "platform/browser_control.h"
#include "store/gbk.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/question_page.h"
#include "ui/question_window.h"

namespace examdesk {
namespace {

using store::gbk;
using testing::WaitUntil;

class QuestionPageTest : public testing::DemoExam {
protected:
    // A paper whose first two single-choice questions carry `first` and
    // `second` as their content, with the window open at the first.
    QuestionWindow* OpenWithFirstQuestions(const std::string& first, const std::string& second) {
        SeedDemo();
        if (!StartExam()) return nullptr;
        auto& html = session().Slot(kSingleChoice).question_html;
        if (html.size() < 2) return nullptr;
        html[0] = first;
        html[1] = second;
        program_->current_question_index = 1;
        QuestionWindow* single = program_->OpenQuestionWindow();
        if (single == nullptr || !WaitUntil([&] { return single->question_page()->shown(); })) return nullptr;
        return single;
    }

    // In the page's own script world.
    static QVariant InPage(QuestionWindow* single, const char* script) {
        return single->browser()->RunScript(QString::fromUtf8(script));
    }
};

TEST_F(QuestionPageTest, NothingOfAQuestionsScriptRunsOnUnderTheNextQuestion) {
    const std::string first = gbk(
        "<p>first</p><script>"
        "window.leftover = 'first';"
        "setInterval(function () {"
        "  document.body.insertAdjacentHTML('beforeend', '<p class=\"leak\">正确答案是 A</p>');"
        "}, 5);"
        "new MutationObserver(function () { window.observed = true; })"
        "    .observe(document, {childList: true, subtree: true});"
        "document.addEventListener('DOMContentLoaded', function () { window.listened = true; });"
        "</script>");
    const std::string second = gbk(
        "<p id=\"second\">second</p><script>"
        "window.ticks = 0; setInterval(function () { window.ticks++; }, 5);"
        "</script>");
    QuestionWindow* single = OpenWithFirstQuestions(first, second);
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return InPage(single, "document.querySelector('.leak') !== null").toBool(); }))
        << "the first question's timer runs while it is shown";

    single->Step(QuestionStep::kNext);
    ASSERT_TRUE(WaitUntil([&] { return single->question_page()->shown(); }));
    // The second question's own timer has run a few times: an interval left
    // behind by the first, due before it every time, would have run as often.
    ASSERT_TRUE(WaitUntil([&] { return InPage(single, "window.ticks >= 5").toBool(); }));
    EXPECT_EQ(InPage(single, "document.querySelectorAll('.leak').length").toInt(), 0);
    EXPECT_EQ(InPage(single, "typeof window.leftover").toString(), "undefined");
    EXPECT_EQ(InPage(single, "typeof window.observed").toString(), "undefined");
    EXPECT_EQ(InPage(single, "document.body.innerText").toString(), "second");

    // And back: the first question starts afresh, the second one's timer is gone.
    single->Step(QuestionStep::kPrevious);
    ASSERT_TRUE(WaitUntil([&] { return single->question_page()->shown(); }));
    EXPECT_EQ(InPage(single, "typeof window.ticks").toString(), "undefined");
    EXPECT_EQ(InPage(single, "window.leftover").toString(), "first");
    single->close();
}

TEST_F(QuestionPageTest, ABusyRendererShowsANoticeNeverTheLastQuestionUnderTheNewHeading) {
    QuestionWindow* single =
        OpenWithFirstQuestions("<p>first</p>", "<p id=\"second\">second</p>");
    ASSERT_NE(single, nullptr);
    QuestionPage* page = single->question_page();
    EXPECT_FALSE(page->notice()->isVisible());

    // The first question's page keeps its renderer busy for a while.
    single->browser()->page()->runJavaScript("var until = Date.now() + 5000; while (Date.now() < until) {}");
    single->Step(QuestionStep::kNext);
    const QString heading = single->question_list()->item(1)->text();
    EXPECT_EQ(single->windowTitle(), heading);
    if (!page->shown()) {
        EXPECT_TRUE(page->notice()->isVisible()) << "nothing may stand under the new heading but a notice";
        EXPECT_EQ(page->notice()->geometry(), single->browser()->geometry());
        EXPECT_EQ(page->notice()->text(), "本题正在载入，请稍候……");
    }

    // Whenever the renderer comes back, the new question's page shows.
    ASSERT_TRUE(WaitUntil([&] { return page->shown(); }, 60000));
    EXPECT_FALSE(page->notice()->isVisible());
    EXPECT_EQ(single->windowTitle(), heading);
    EXPECT_EQ(InPage(single, "document.body.innerText").toString(), "second");
    single->close();
}

}  // namespace
}  // namespace examdesk
