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
        while (std::filesystem::file_size(path) < grown) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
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

}  // namespace
}  // namespace store
