// The results log when a write fails or the program stops half way: the
// name holds the old log or the new one, whole, and nothing else is left.
#include "core/results_log.h"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/faulty_file_system.h"
#include "store/file_size_signal.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/whole_file.h"

namespace examdesk {
namespace {

using Op = store::FaultyFileSystem::Op;
using store::FileError;
using store::testing::ScratchFolder;

// A log of three lines, and what it becomes with the fourth.
std::string OldLog() {
    std::string log = InsertResultsLogLine({}, "20240506_080000,a,1,1,0,0,0,0");
    log = InsertResultsLogLine(log, "20240506_081000,b,2,2,0,0,0,0");
    return InsertResultsLogLine(log, "20240506_082000,c,3,3,0,0,0,0");
}

ScoreLine NewLine() {
    ScoreLine line;
    line.time = "20240506_090507";
    line.name = store::gbk("新");
    line.objective_total = 4;
    return line;
}

std::string NewLog() { return InsertResultsLogLine(OldLog(), ResultsLogLine(NewLine())); }

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// The folder holds the log and nothing beside it.
void ExpectOnlyTheLog(const std::string& folder, const std::string& expected) {
    EXPECT_EQ(store::ReadWholeFile(folder + "/" + kResultsLogName).value_or("<missing>"), expected);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{kResultsLogName});
}

// The folder refuses the new file beside the log, as a folder the student
// may not write does: the log is written in place.
void InPlace(store::FaultyFileSystem& fs) {
    fs.FailAfter(Op::kOpen, 0, FileError::kAccessDenied, true, ".new");
}

TEST(ResultsLogFailure, AFailedWriteLeavesTheOldLogWholeAndNothingBesideIt) {
    struct Case {
        const char* what;
        std::function<void(store::FaultyFileSystem&, size_t old_size)> fault;
        const char* cause;
    };
    const Case cases[] = {
        {"beside: the new file cannot be made",
         [](auto& fs, size_t) { fs.FailAfter(Op::kOpen, 0, FileError::kHardwareIo, true, ".new"); },
         "Input/output"},
        // No room for a copy, and none for the growth in place either.
        {"beside: the disk fills while the new log is written",
         [](auto& fs, size_t old_size) { fs.LimitFileSize(int64_t(old_size) / 2); }, "磁盘空间不足"},
        {"beside: the new log cannot be synced",
         [](auto& fs, size_t) { fs.FailAfter(Op::kSync, 0, FileError::kHardwareIo); }, "Input/output"},
        {"beside: the rename fails",
         [](auto& fs, size_t) { fs.FailAfter(Op::kRename, 0, FileError::kHardwareIo); }, "Input/output"},
        // The growth fits in part: a log cut back only after writing what
        // moved, or not cut back at all, is no longer the old one.
        {"in place: the disk fills in the middle of the growth",
         [](auto& fs, size_t old_size) {
             InPlace(fs);
             fs.LimitFileSize(int64_t(old_size) + 5);
         },
         "磁盘空间不足"},
        {"in place: the disk fills at the first byte of the growth",
         [](auto& fs, size_t old_size) {
             InPlace(fs);
             fs.LimitFileSize(int64_t(old_size));
         },
         "磁盘空间不足"},
        {"in place: the moved part cannot be written",
         [](auto& fs, size_t) {
             InPlace(fs);
             fs.FailAfter(Op::kWrite, 1, FileError::kHardwareIo, false);
         },
         "Input/output"},
        // Both writes are in the file when the sync fails: the old bytes go back.
        {"in place: the written log cannot be synced",
         [](auto& fs, size_t) {
             InPlace(fs);
             fs.FailAfter(Op::kSync, 0, FileError::kHardwareIo, false);
         },
         "Input/output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        ASSERT_TRUE(store::WriteWholeFile(dir / kResultsLogName, OldLog()));
        store::FaultyFileSystem fs;
        c.fault(fs, OldLog().size());
        const ResultsLogWrite write = AppendToResultsLog(dir.path(), NewLine(), {&fs});
        EXPECT_FALSE(write.written);
        EXPECT_NE(write.message.find(c.cause), std::string::npos) << write.message;
        EXPECT_NE(write.message.find("考试不受影响"), std::string::npos) << write.message;
        ExpectOnlyTheLog(dir.path(), OldLog());
    }
}

TEST(ResultsLogFailure, TheLogIsWrittenInPlaceWhereItCannotBeReplaced) {
    struct Case {
        const char* what;
        std::function<void(store::FaultyFileSystem&)> setup;
    };
    const Case cases[] = {
        {"the folder takes no new file", InPlace},
        {"the rename is refused",
         [](auto& fs) { fs.FailAfter(Op::kRename, 0, FileError::kAccessDenied); }},
        // A whole copy needs room (and quota) that a line in place does not.
        {"no room to make the copy",
         [](auto& fs) { fs.FailAfter(Op::kOpen, 0, FileError::kDiskFull, true, ".new"); }},
        {"no room to write the copy",
         [](auto& fs) { fs.FailAfter(Op::kWrite, 0, FileError::kDiskFull, true, ".new"); }},
        {"no room to sync the copy",
         [](auto& fs) { fs.FailAfter(Op::kSync, 0, FileError::kDiskFull, true, ".new"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        const std::string log = dir / kResultsLogName;
        ASSERT_TRUE(store::WriteWholeFile(log, OldLog()));
        struct stat before {};
        ASSERT_EQ(::stat(log.c_str(), &before), 0);
        store::FaultyFileSystem fs;
        c.setup(fs);
        const ResultsLogWrite write = AppendToResultsLog(dir.path(), NewLine(), {&fs});
        EXPECT_TRUE(write.written) << write.message;
        ExpectOnlyTheLog(dir.path(), NewLog());
        struct stat after {};
        ASSERT_EQ(::stat(log.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

// A log with a second name is written in place, so both names keep it.
TEST(ResultsLogFailure, ALogWithAnotherNameKeepsBothNames) {
    ScratchFolder dir;
    ASSERT_TRUE(store::WriteWholeFile(dir / kResultsLogName, OldLog()));
    ASSERT_EQ(::link((dir / kResultsLogName).c_str(), (dir / "copy.csv").c_str()), 0);
    ASSERT_TRUE(AppendToResultsLog(dir.path(), NewLine()).written);
    EXPECT_EQ(store::ReadWholeFile(dir / "copy.csv").value_or(""), NewLog());
    EXPECT_EQ(store::ReadWholeFile(dir / kResultsLogName).value_or(""), NewLog());
}

// Runs `work` in a child process; its exit code, or -1 when a signal ended it.
int InChild(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(work());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program stopped before each step of the write in turn, as a kill at
// that moment stops it: the log is the old one or the new one, never a mix;
// what the kill left beside the log the next writer clears.
TEST(ResultsLogFailure, AProgramKilledAtAnyStepLeavesTheOldOrTheNewLog) {
    ScratchFolder dir;
    const std::string log = dir / kResultsLogName;
    bool finished = false;
    for (int step = 0; step < 100 && !finished; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        ASSERT_TRUE(store::WriteWholeFile(log, OldLog()));
        const int code = InChild([&] {
            store::FaultyFileSystem fs;
            fs.EndProcessAtCall(step);
            return AppendToResultsLog(dir.path(), NewLine(), {&fs}).written ? 0 : 1;
        });
        ASSERT_TRUE(code == 0 || code == store::FaultyFileSystem::kEndedExitCode) << code;
        finished = code == 0;
        const std::string after = store::ReadWholeFile(log).value_or("<missing>");
        EXPECT_TRUE(after == OldLog() || after == NewLog()) << after;
        if (finished) {
            EXPECT_EQ(after, NewLog());
        }
        ASSERT_TRUE(AppendToResultsLog(dir.path(), NewLine()).written);
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{kResultsLogName});
    }
    EXPECT_TRUE(finished);
}

// A lab's file-size limit, with the signal ignored as the programs do at
// start: the write that crosses it fails like a full disk, the process goes
// on, and the log is the old one.
TEST(ResultsLogFailure, AFileSizeLimitFailsTheWriteLikeAFullDisk) {
    for (const bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "in place" : "beside");
        ScratchFolder dir;
        ASSERT_TRUE(store::WriteWholeFile(dir / kResultsLogName, OldLog()));
        const int code = InChild([&] {
            ::signal(SIGXFSZ, SIG_DFL);
            store::LetWritesPastFileSizeLimitFail();
            store::FaultyFileSystem fs;
            if (in_place) InPlace(fs);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = OldLog().size() + 5;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
            const ResultsLogWrite write = AppendToResultsLog(dir.path(), NewLine(), {&fs});
            if (write.written) return 1;
            return write.message.find("磁盘空间不足") != std::string::npos ? 0 : 2;
        });
        EXPECT_EQ(code, 0);
        ExpectOnlyTheLog(dir.path(), OldLog());
    }
}

// A small real disk that has room for a line but not for a whole copy of
// the log: the line goes in place. In a mount namespace of a child's own,
// so that nothing is left mounted whatever happens.
TEST(ResultsLogFailure, ADiskWithoutRoomForACopyTakesTheLineInPlace) {
    ScratchFolder dir;
    const std::string disk = dir / "disk";
    std::filesystem::create_directory(disk);
    std::string old_log = OldLog();
    old_log.insert(kResultsLogInsertOffset, std::string(40000, 'x') + "\r\n");
    const int code = InChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return 3;
        }
        const std::string log = disk + "/" + kResultsLogName;
        if (!store::WriteWholeFile(log, old_log)) return 4;
        struct stat before {};
        ::stat(log.c_str(), &before);
        const ResultsLogWrite write = AppendToResultsLog(disk, NewLine());
        struct stat after {};
        ::stat(log.c_str(), &after);
        if (!write.written) return 1;
        if (after.st_ino != before.st_ino) return 5;
        if (store::ReadWholeFile(log) != InsertResultsLogLine(old_log, ResultsLogLine(NewLine()))) {
            return 6;
        }
        return FilesIn(disk) == std::vector<std::string>{kResultsLogName} ? 0 : 7;
    });
    if (code == 3) GTEST_SKIP() << "cannot mount a small disk here";
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace examdesk
