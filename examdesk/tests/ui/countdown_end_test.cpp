// When the countdown has handed the paper in, no window goes on showing a
// remaining time: the single-question window opened afterwards (to score the
// subjective questions) shows none, as the exam window does.
#include <QTimer>

#include "tests/ui/support/demo_exam.h"
#include "ui/question_window.h"
#include "ui/submission_flow.h"

namespace examdesk {
namespace {

class CountdownEndTest : public testing::DemoExam {};

TEST_F(CountdownEndTest, SingleQuestionWindowShowsNoTimeAfterTheCountdownSubmitted) {
    SeedDemo({{"分值设置", "主观题总分", "4"}});
    ASSERT_TRUE(StartExam());
    // The test counts down by hand: the real countdown must not move the
    // seconds while the window opens.
    window().countdown_timer()->stop();
    session().seconds_left = 61;
    QuestionWindow* single = program_->OpenQuestionWindow();
    ASSERT_NE(single, nullptr);
    single->ClockTick();
    EXPECT_EQ(single->StatusText(1), "剩余时间：1分1秒");
    single->close();
    ASSERT_TRUE(testing::WaitUntil([&] { return program_->question_window() == nullptr; }));

    session().seconds_left = 1;
    dialogs_.QueueInput("李四");
    window().submission().CountdownTick();
    ASSERT_TRUE(session().submitted);
    ASSERT_EQ(session().seconds_left, -1);

    single = program_->OpenQuestionWindow();
    ASSERT_NE(single, nullptr);
    single->ClockTick();
    EXPECT_TRUE(single->StatusText(1).isEmpty()) << single->StatusText(1).toStdString();
    EXPECT_FALSE(single->StatusText(2).isEmpty());  // the time of day goes on
    single->close();
}

}  // namespace
}  // namespace examdesk
