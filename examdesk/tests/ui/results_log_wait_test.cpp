// A classmate's program holds the results log when the paper is handed in:
// the window stays alive under the busy pointer while the line waits, and
// the line is written once the log is free.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QTimer>

#include "core/results_log.h"
#include "platform/busy_pointer.h"
#include "platform/installed_dialogs.h"
#include "store/gbk.h"
#include "store/scripted_dialogs.h"
#include "store/whole_file.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/exam_window.h"

namespace examdesk {
namespace {

// Hands the name in and, once the box is gone, leaves a task for whatever
// handles the window's events next.
class NameThenTask : public store::ScriptedDialogs {
public:
    std::function<void()> task;
    std::optional<std::string> Input(const std::string& prompt, const std::string& caption,
                                     const std::string& initial) override {
        if (caption == "输入姓名：" && task) QTimer::singleShot(0, std::exchange(task, {}));
        return ScriptedDialogs::Input(prompt, caption, initial);
    }
};

class ResultsLogWaitTest : public testing::DemoExam {};

TEST_F(ResultsLogWaitTest, TheWindowStaysAliveWhileAClassmateHoldsTheLog) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    const std::string log = dir_ / kResultsLogName;
    ASSERT_TRUE(store::WriteWholeFile(log, InsertResultsLogLine({}, "old,line,1,1,0,0,0,0")));
    // A lock of another open conflicts as another program's does.
    int holder = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    NameThenTask dialogs;
    platform::ScopedDialogs installed(dialogs);
    bool ran_while_waiting = false;
    bool busy_while_waiting = false;
    bool clock_running = false;
    std::string log_while_waiting;
    dialogs.task = [&] {
        // Reached only if the wait hands events on: the log is still held.
        ran_while_waiting = true;
        busy_while_waiting = platform::BusyPointer::Showing();
        clock_running = window().clock_timer()->isActive();
        log_while_waiting = store::ReadWholeFile(log).value_or("");
        ::close(std::exchange(holder, -1));
    };
    dialogs.QueueAnswer(store::answer::kOk);
    dialogs.QueueAnswer(store::answer::kOk);
    dialogs.QueueInput("等待");
    sheet().SubmitButton()->click();

    ASSERT_TRUE(session().submitted);
    EXPECT_TRUE(ran_while_waiting);
    EXPECT_TRUE(busy_while_waiting);
    EXPECT_TRUE(clock_running);
    EXPECT_EQ(log_while_waiting.find(store::gbk("等待")), std::string::npos);
    EXPECT_FALSE(platform::BusyPointer::Showing());
    EXPECT_NE(store::ReadWholeFile(log).value_or("").find(store::gbk("等待")), std::string::npos);
    for (const auto& shown : dialogs.shown()) EXPECT_NE(shown.caption, "成绩没有记录！");
    if (holder >= 0) ::close(holder);
}

}  // namespace
}  // namespace examdesk
