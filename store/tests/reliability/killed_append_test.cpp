// A writer killed with SIGKILL at an arbitrary moment of an append loop:
// the library must open afterwards, count only whole records and read each
// of them back as written; and it must take further appends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "question_pattern.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/gbk.h"
#include "store/record_commands.h"
#include "library_probe.h"
#include "store/scratch_folder.h"

namespace store {
namespace {

constexpr int kWriter = 7;

[[noreturn]] void AppendForeverInChild(const std::string& path, const std::string& password,
                                       int first_index) {
    if (!OpenDatabase(path, password)) ::_exit(3);
    for (int i = first_index;; ++i) {
        if (!AppendRecord(testing::PatternValues(testing::MakePatternQuestion(kWriter, i)))) {
            ::_exit(4);
        }
    }
}

std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended with wait status " + std::to_string(status);
}

// Waits until the file holds `size` bytes while the writer lives. Returns
// what went wrong instead: a writer that ended (reaped, with its status) or
// one that did not get there within the bound, which is left running.
std::string WaitForGrowth(pid_t writer, const std::string& path, uintmax_t size) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        std::error_code missing;
        const uintmax_t now = std::filesystem::file_size(path, missing);
        if (!missing && now >= size) return {};
        int status = 0;
        if (::waitpid(writer, &status, WNOHANG) == writer) return "writer " + DescribeStatus(status);
        if (std::chrono::steady_clock::now() > give_up) return "file did not grow to " + std::to_string(size);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Every record is the pattern question of its own position.
int CheckLibrary(const std::string& path, const std::string& password) {
    const testing::LibraryProbe probe = testing::ProbeLibrary(path, password);
    EXPECT_TRUE(probe.ok);
    EXPECT_TRUE(OpenDatabase(path, password)) << LastDatabaseError();
    int position = 0;
    for (GoToFirstRecord(); !IsAfterLastRecord(); SkipRecords(), ++position) {
        int writer = -1, index = -1;
        EXPECT_TRUE(testing::CurrentRecordIsWhole(&writer, &index)) << "record " << position;
        EXPECT_EQ(index, position);
    }
    CloseAllDatabases();
    // The open cut off whatever stood behind the last whole record.
    EXPECT_EQ(std::filesystem::file_size(path),
              uintmax_t(kExamLibraryDataStart) + uintmax_t(position) * kExamLibraryRecordSize);
    return position;
}

TEST(KilledAppend, LibraryKeepsEveryCountedRecordWhole) {
    testing::ScratchFolder dir;
    const std::string path = dir / "killed.edb";
    const std::string password = gbk("断电");
    ASSERT_TRUE(CreateExamLibrary(path, password));

    int count = 0;
    // Kill at a different moment in each round; later rounds append behind
    // what the earlier ones left.
    for (int round = 0; round < 6; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) AppendForeverInChild(path, password, count);

        const auto grown = uintmax_t(kExamLibraryDataStart) +
                           uintmax_t(count + 20) * kExamLibraryRecordSize;
        const std::string problem = WaitForGrowth(child, path, grown);
        if (!problem.empty()) {
            ::kill(child, SIGKILL);  // a reaped writer's pid is not reused before this returns
            ::waitpid(child, nullptr, 0);
            FAIL() << "round " << round << ": " << problem;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(137 * round * round));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself: " << status;

        const int after = CheckLibrary(path, password);
        EXPECT_GE(after, count + 19);
        count = after;
    }

    ASSERT_TRUE(OpenDatabase(path, password));
    ASSERT_TRUE(AppendRecord(testing::PatternValues(testing::MakePatternQuestion(kWriter, count))));
    CloseAllDatabases();
    EXPECT_EQ(CheckLibrary(path, password), count + 1);
}

// A writer that dies before the file grows ends the wait at once with its
// status, instead of holding the test until CTest's time-out.
TEST(KilledAppend, AWriterThatDiesEarlyEndsTheWaitWithItsStatus) {
    testing::ScratchFolder dir;
    const std::string missing = dir / "missing.edb";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) AppendForeverInChild(missing, gbk("断电"), 0);
    EXPECT_EQ(WaitForGrowth(child, missing, 1), "writer exited with status 3");
}

}  // namespace
}  // namespace store
