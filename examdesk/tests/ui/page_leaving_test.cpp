// What a question's script leaves running in the paper holds nothing up: a
// loop of boxes or a question before leaving the page, and the countdown
// still hands the paper in, the name is asked for and the marked page shows,
// with no box of the page's.
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "platform/browser_control.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/submission_flow.h"

namespace examdesk {
namespace {

class PageLeavingTest : public testing::DemoExam {
protected:
    platform::BrowserControl& Paper() { return *window().browser(); }

    void StartTheExam() {
        SeedDemo();
        ASSERT_TRUE(StartExam());
        // The test counts down by hand.
        window().countdown_timer()->stop();
    }

    // The student clicks the paper (as the engine wants before it lets a
    // page ask anything of the kind); then the paper runs `script`.
    void PlantInPaper(const QString& script) {
        ASSERT_TRUE(Paper()
                        .RunScript("window.clicks = 0;"
                                   "addEventListener('click', function () { ++window.clicks; }); true")
                        .toBool());
        ASSERT_NE(Paper().focusProxy(), nullptr);
        QTest::mouseClick(Paper().focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
        ASSERT_TRUE(testing::WaitUntil([this] { return Paper().RunScript("window.clicks > 0").toBool(); }));
        Paper().RunScript(script);
    }

    void HandInByTheCountdown() {
        const QString paper = Paper().Address();
        session().seconds_left = 1;
        dialogs_.QueueInput("李四");
        window().submission().CountdownTick();
        EXPECT_TRUE(session().submitted);
        EXPECT_TRUE(BoxShown("输入姓名："));
        ASSERT_TRUE(PageShown());
        EXPECT_NE(Paper().Address(), paper) << "the marked page shows";
        EXPECT_EQ(Paper().RunScript("6 * 7"), 42) << "and answers";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
};

TEST_F(PageLeavingTest, ALoopOfBoxesHoldsNoSubmissionBack) {
    StartTheExam();
    PlantInPaper("setTimeout(function () { for (;;) alert('x'); }, 0); true");
    bool answered = true;
    QElapsedTimer clock;
    clock.start();
    while (answered && clock.elapsed() < 20000) Paper().RunScript("0", 200, &answered);
    ASSERT_FALSE(answered) << "the loop runs";
    HandInByTheCountdown();
}

TEST_F(PageLeavingTest, AQuestionBeforeLeavingHoldsNoSubmissionBack) {
    StartTheExam();
    PlantInPaper("onbeforeunload = function (e) { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; }; true");
    HandInByTheCountdown();
}

}  // namespace
}  // namespace examdesk
