// A writer killed while it made the log's next contents leaves a copy beside
// the log; the next writer removes those of its own user whose writer is
// gone, and nothing else.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/results_log.h"
#include "store/scratch_folder.h"
#include "store/whole_file.h"

namespace examdesk {
namespace {

using store::testing::ScratchFolder;

// The id of a process that has ended.
pid_t EndedProcess() {
    // The child exits at once and waitpid reaps it, so the returned id names a process that is no
    // longer running; copies named with it look like those of a writer that is gone.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Builds "<log name>.<pid>.<n>.new"; CopyName(1234, 3) gives the log name followed by
// ".1234.3.new".
std::string CopyName(pid_t pid, int n = 0) {
    return std::string(kResultsLogName) + "." + std::to_string(pid) + "." + std::to_string(n) + ".new";
}

TEST(ResultsLogLeftovers, TheNextWriterRemovesOnlyItsOwnCopiesThatNobodyWrites) {
    ScratchFolder dir;
    ASSERT_TRUE(store::WriteWholeFile(dir / kResultsLogName, InsertResultsLogLine({}, "old,1")));
    // Of the five copy names only gone is expected to be removed. alive carries this running
    // process's id, locked is held by flock, someone_elses gets another owner under root, and link
    // is a symlink.
    const pid_t ended = EndedProcess();
    const std::string gone = CopyName(ended, 3);
    const std::string alive = CopyName(::getpid(), 7);
    const std::string locked = CopyName(ended, 4);
    const std::string someone_elses = CopyName(ended, 5);
    const std::string link = CopyName(ended, 6);
    // Each name breaks the copy pattern in one place: a pid that is not a number, no counter, or
    // another base name. All three must survive.
    const std::string other_names[] = {
        std::string(kResultsLogName) + ".x.0.new",
        std::string(kResultsLogName) + "." + std::to_string(ended) + ".new",
        "other.csv." + std::to_string(ended) + ".0.new",
    };
    for (const std::string& name : {gone, alive, locked, someone_elses}) {
        ASSERT_TRUE(store::WriteWholeFile(dir / name, "a copy"));
    }
    for (const std::string& name : other_names) ASSERT_TRUE(store::WriteWholeFile(dir / name, "x"));
    const std::string target = dir / "target.txt";
    ASSERT_TRUE(store::WriteWholeFile(target, "kept"));
    ASSERT_EQ(::symlink(target.c_str(), (dir / link).c_str()), 0);
    // A writer elsewhere (another computer of a shared folder) holds its copy.
    const int held = ::open((dir / locked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The exclusive lock stays held across the append and is released only after it, so the writer
    // meets this copy while it is locked.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // chown to another uid needs root; as an ordinary user someone_elses stays the test user's own
    // and is expected to go like gone.
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        ASSERT_EQ(::chown((dir / someone_elses).c_str(), 54330, 54330), 0);
    }

    ScoreLine line;
    line.time = "20240506_090507";
    line.name = "n";
    ASSERT_TRUE(AppendToResultsLog(dir.path(), line).written);
    ::close(held);

    std::set<std::string> expected = {kResultsLogName, alive, locked, link, "target.txt"};
    expected.insert(std::begin(other_names), std::end(other_names));
    if (as_root) expected.insert(someone_elses);
    EXPECT_EQ(FilesIn(dir.path()), expected);
    EXPECT_EQ(store::ReadWholeFile(target).value_or(""), "kept");
}

}  // namespace
}  // namespace examdesk
