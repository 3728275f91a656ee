// Two processes append to one library at the same time, each through the
// engine's locks: nothing may be lost, doubled or torn.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "question_pattern.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/file_locking.h"
#include "store/gbk.h"
#include "store/record_commands.h"
#include "library_probe.h"
#include "store/scratch_folder.h"

namespace store {
namespace {

constexpr int kWriters = 2;
constexpr int kRecordsPerWriter = 400;
static_assert(kWriters == 2, "each writer waits for the other one's first record");

// The child's whole life: open, wait for the start signal, append, exit
// with 0 or the step that failed.
// After its first record each writer waits for the other's first record, so
// the two take turns at least once however the machine schedules them.
[[noreturn]] void AppendInChild(const std::string& path, const std::string& password, int writer,
                                int start_fd, const int first_written[kWriters][2]) {
    // Another writer may hold the record count or a memo block for a moment.
    SetLockRetryTime(20000);
    if (!OpenDatabase(path, password)) ::_exit(3);
    char go;
    if (::read(start_fd, &go, 1) != 1) ::_exit(2);
    for (int i = 0; i < kRecordsPerWriter; ++i) {
        if (!AppendRecord(testing::PatternValues(testing::MakePatternQuestion(writer, i)))) {
            ::_exit(4);
        }
        if (i == 0) {
            char turn = 't';
            if (::write(first_written[writer][1], &turn, 1) != 1) ::_exit(5);
            if (::read(first_written[1 - writer][0], &turn, 1) != 1) ::_exit(6);
        }
        // A writer that waits for a lock sleeps 20..40 ms between tries;
        // without a pause the other one would hold the count at every try.
        ::usleep(300);
    }
    CloseDatabase();
    ::_exit(0);
}

TEST(ConcurrentAppend, TwoProcessesKeepEveryRecordWhole) {
    testing::ScratchFolder dir;
    const std::string path = dir / "shared.edb";
    const std::string password = gbk("并发");
    ASSERT_TRUE(CreateExamLibrary(path, password));

    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    int first_written[kWriters][2];
    for (auto& pipe : first_written) ASSERT_EQ(::pipe(pipe), 0);
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) AppendInChild(path, password, w, start[0], first_written);
    }
    ASSERT_EQ(::write(start[1], "gg", kWriters), kWriters);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    ::close(start[0]);
    ::close(start[1]);
    for (auto& pipe : first_written) {
        ::close(pipe[0]);
        ::close(pipe[1]);
    }

    const testing::LibraryProbe probe = testing::ProbeLibrary(path, password);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.record_count, kWriters * kRecordsPerWriter);
    EXPECT_EQ(probe.next_serial, kWriters * kRecordsPerWriter + 1);
    const std::set<int32_t> serials(probe.serials.begin(), probe.serials.end());
    EXPECT_EQ(serials.size(), probe.serials.size());
    EXPECT_EQ(*serials.begin(), 1);

    ASSERT_TRUE(OpenDatabase(path, password));
    std::set<std::pair<int, int>> seen;
    int switches = 0, last_writer = -1;
    for (GoToFirstRecord(); !IsAfterLastRecord(); SkipRecords()) {
        int writer = -1, index = -1;
        EXPECT_TRUE(testing::CurrentRecordIsWhole(&writer, &index))
            << "record " << GetRecordNumber() << " is torn";
        EXPECT_TRUE(seen.insert({writer, index}).second) << "twice: " << writer << "/" << index;
        if (writer != last_writer) ++switches;  // the writers took turns here
        last_writer = writer;
    }
    EXPECT_EQ(seen.size(), size_t(kWriters * kRecordsPerWriter));
    EXPECT_GT(switches, 2) << "the writers never took turns";
    CloseAllDatabases();
}

}  // namespace
}  // namespace store
