// A classmate's program holds the results log's lock and does not let go:
// the line waits, a box offers to try again, and the line is kept until it
// is written or the student gives it up.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/submission_record.h"
#include "store/clock.h"
#include "store/fake_clock.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"
#include "store/whole_file.h"
#include "tests/core/support/other_users.h"
#include "tests/core/support/paper_fixture.h"

namespace examdesk {
namespace {

using store::testing::ScratchFolder;

// Another process that holds the log's lock until told to let go.
class LockHolder {
public:
    // Forks a child that takes an exclusive flock on the log, reports that through ready, then
    // blocks until the parent closes release_. holding_ is set only if the child's ready byte
    // arrives. If a pipe or the fork fails, child_ stays -1 and holding_ stays false.
    explicit LockHolder(const std::string& path) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0) return;
        child_ = ::fork();
        // The child closes its own copy of release_[1], so the parent's close alone brings
        // end-of-file and ends the read.
        if (child_ == 0) {
            ::close(release_[1]);
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            // Exiting with 1 writes no ready byte, so the parent's read gets end-of-file and
            // holding() is false.
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            char stop;
            (void)!::read(release_[0], &stop, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        // ready[1] is already closed here, so a child that dies before writing cannot leave this
        // read blocked.
        char go = 0;
        holding_ = ::read(ready[0], &go, 1) == 1;
        ::close(ready[0]);
    }
    // Letting go on destruction means a failed assertion never leaves the child holding the lock.
    ~LockHolder() { LetGo(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holding() const { return holding_; }
    // Returns once the lock is free.
    void LetGo() {
        // Also reached by the destructor after an explicit LetGo; child_ = -1 makes the second
        // call do nothing.
        if (child_ <= 0) return;
        ::close(release_[1]);
        // Waiting for the child's exit is what frees the lock before this returns.
        testing::WaitForChild(child_);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool holding_ = false;
};

// Lets the holder go when the retry box shows, before the answer.
class FreeingDialogs : public store::ScriptedDialogs {
public:
    LockHolder* holder = nullptr;
    // Frees the lock when the retry box is shown and before its scripted answer returns, so the
    // retry finds the log free.
    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override {
        if (caption == "成绩没有记录！" && holder) holder->LetGo();
        return ScriptedDialogs::Message(text, caption, style, timeout_ms);
    }
};

// Counts the writer's calls. Pause hands on on_pause's answer, where false ends the wait; Over
// counts the end of waiting.
class ScriptedWait : public ResultsLogWait {
public:
    std::function<bool()> on_pause;
    int pauses = 0;
    int overs = 0;
    bool Pause(int) override {
        ++pauses;
        return on_pause();
    }
    void Over() override { ++overs; }
};

class ResultsLogBusyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store::WriteWholeFile(log_, old_log_));
        session_.Slot(kSingleChoice).type_score = 5;
        // The name RecordSubmission asks for, which appears in the written line.
        dialogs_.QueueInput("小王");
    }
    int Occurrences(const std::string& text) const {
        const std::string log = store::ReadWholeFile(log_).value_or("");
        int n = 0;
        // Searching again from at + 1 also counts overlapping matches.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    std::vector<const store::ScriptedDialogs::Shown*> RetryBoxes() const {
        std::vector<const store::ScriptedDialogs::Shown*> boxes;
        for (const auto& shown : dialogs_.shown()) {
            if (shown.caption == "成绩没有记录！") boxes.push_back(&shown);
        }
        return boxes;
    }

    store::FakeClock clock_{{2024, 5, 6, 9, 5, 7}};
    // Declared after clock_, so it is torn down before the clock it installs.
    store::ScopedClock use_clock_{clock_};
    ScratchFolder dir_;
    // Depends on dir_ being declared above it, since members start in declaration order.
    const std::string log_ = dir_ / kResultsLogName;
    const std::string old_log_ = InsertResultsLogLine({}, "old,line,1,1,0,0,0,0");
    ExamSession session_ = testing::EmptyPaper();
    FreeingDialogs dialogs_;
};

TEST_F(ResultsLogBusyTest, TheLineIsKeptForATryAgainOnceTheLogIsFree) {
    LockHolder holder(log_);
    ASSERT_TRUE(holder.holding());
    dialogs_.holder = &holder;
    dialogs_.QueueAnswer(store::answer::kRetry);
    ResultsLogOptions options;
    // With no wait allowed, a held lock fails the write at once and brings up the retry box.
    options.lock_wait_ms = 0;
    const SubmissionRecord record = RecordSubmission(session_, dialogs_, dir_.path(), options);

    EXPECT_TRUE(record.log.written) << record.log.message;
    const auto boxes = RetryBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->style, store::box::kRetryCancel + store::box::kIconWarning);
    EXPECT_NE(boxes[0]->text.find("别的程序一直在写这个文件"), std::string::npos) << boxes[0]->text;
    EXPECT_NE(boxes[0]->text.find("重试"), std::string::npos) << boxes[0]->text;
    // The line appears exactly once, with the fake clock's time, the queued name and the fixture's
    // type score.
    EXPECT_EQ(Occurrences("20240506_090507," + store::gbk("小王") + ",5,5,0,0,0,0\r\n"), 1);
}

TEST_F(ResultsLogBusyTest, GivingUpLeavesTheLogAsItWas) {
    LockHolder holder(log_);
    ASSERT_TRUE(holder.holding());
    dialogs_.QueueAnswer(store::answer::kCancel);
    ResultsLogOptions options;
    options.lock_wait_ms = 0;
    const SubmissionRecord record = RecordSubmission(session_, dialogs_, dir_.path(), options);
    EXPECT_FALSE(record.log.written);
    EXPECT_EQ(RetryBoxes().size(), 1u);
    holder.LetGo();
    EXPECT_EQ(store::ReadWholeFile(log_).value_or(""), old_log_);
}

// The writer hands its waits to the caller (the window keeps going there)
// and says when the waiting is over, before any box.
TEST_F(ResultsLogBusyTest, TheWaitForTheLockIsTheCallersAndCanBeEnded) {
    struct Case {
        const char* what;
        bool end_the_wait;
    };
    for (const Case& c : {Case{"the holder lets go during a pause", false},
                          Case{"the program closes during a pause", true}}) {
        SCOPED_TRACE(c.what);
        // SetUp ran once for the whole test, so each case restores the log and requeues the name
        // itself.
        ASSERT_TRUE(store::WriteWholeFile(log_, old_log_));
        dialogs_.Clear();
        dialogs_.QueueInput("小王");
        LockHolder holder(log_);
        ASSERT_TRUE(holder.holding());
        ScriptedWait wait;
        wait.on_pause = [&] {
            // Over must come only after the pauses end.
            EXPECT_EQ(wait.overs, 0);
            if (c.end_the_wait) return false;
            holder.LetGo();
            return true;
        };
        ResultsLogOptions options;
        options.lock_wait_ms = 600000;  // bounded only so that a fault cannot hang the test
        options.wait = &wait;
        const SubmissionRecord record = RecordSubmission(session_, dialogs_, dir_.path(), options);
        // Both cases take one pause and one Over, and since the wait goes through the caller no
        // retry box is shown.
        EXPECT_EQ(wait.pauses, 1);
        EXPECT_EQ(wait.overs, 1);
        EXPECT_EQ(record.log.written, !c.end_the_wait) << record.log.message;
        EXPECT_EQ(record.log.wait_ended, c.end_the_wait);
        EXPECT_TRUE(RetryBoxes().empty());
        EXPECT_EQ(Occurrences(store::gbk("小王")), c.end_the_wait ? 0 : 1);
    }
}

}  // namespace
}  // namespace examdesk
