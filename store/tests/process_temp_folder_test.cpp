/*
 * Tests the folder each run of a program gets under a parent folder, named "prog-<pid>-<suffix>",
 * readable only by its owner and holding a mark file that says a program of ours made it. While a
 * ProcessTempFolder lives, temporary names are drawn inside it; its destructor removes the folder
 * and everything in it, and names go back to TempFolder(). Starting a program, or calling
 * RemoveStaleTempFolders, removes folders left by ended runs of the same name. A folder is spared
 * if its holder keeps an flock on it, if it was handed out recently, or if it lacks a regular-file
 * mark. MarkHandedOut keeps files from RemoveTempFile and from the folder's own removal.
 */
#include "store/process_temp_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "store/scoped_env.h"
#include "store/scratch_folder.h"
#include "store/temp_file_name.h"
#include "store/whole_file.h"

namespace store {
namespace {

namespace fs = std::filesystem;

// symlink_status makes a link count as present even when it points nowhere, and the ignored error
// makes a missing path read as false rather than throw.
bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// The page inside means a folder can only go by recursive removal, so an empty-folder delete would
// leave it standing.
void MakeFolderWithFile(const std::string& folder) {
    fs::create_directories(folder);
    ASSERT_TRUE(WriteWholeFile(folder + "/page.htm", "page"));
}

// A folder as a program of ours makes it: with the mark that says so.
void MakeOurFolderWithFile(const std::string& folder) {
    MakeFolderWithFile(folder);
    ASSERT_TRUE(WriteWholeFile(folder + "/" + kMadeMark, ""));
}

// Marks a folder as handed out `age` ago.
void MarkHandedOutAgo(const std::string& folder, std::chrono::hours age) {
    // The age of a hand-out is read from the write time of the mark. Going by these tests, an
    // hour-old mark keeps the folder, while marks 25 and 48 hours old let it go.
    const std::string mark = folder + "/" + kHandedOutMark;
    ASSERT_TRUE(WriteWholeFile(mark, ""));
    fs::last_write_time(mark, fs::file_time_type::clock::now() - age);
}

TEST(ProcessTempFolder, NamesAreDrawnInItAndAllOfItGoesWhenTheProgramEnds) {
    testing::ScratchFolder parent;
    std::string folder;
    {
        ProcessTempFolder temp("prog", parent.path());
        folder = temp.path();
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(fs::path(folder).parent_path(), fs::path(parent.path()).lexically_normal());
        const std::string name = fs::path(folder).filename().string();
        EXPECT_EQ(name.rfind("prog-" + std::to_string(getpid()) + "-", 0), 0u) << name;
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/" + kMadeMark)));
        // RemoveTempFile refuses the made mark, so the folder cannot lose the sign that a later
        // start may remove it.
        EXPECT_FALSE(RemoveTempFile(folder + "/" + kMadeMark));

        EXPECT_EQ(TempFileFolder(), folder);
        const std::string page = MakeTempFileNameWithExtension("htm");
        EXPECT_EQ(fs::path(page).parent_path(), fs::path(folder));
        ASSERT_TRUE(WriteWholeFile(page, "page"));
        // A nested folder with a file in it shows that removal at the end is recursive.
        MakeFolderWithFile(folder + "/pictures");
    }
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(TempFileFolder(), TempFolder());
}

// The count of 2 is prog-123 and prog-126. The others are kept because they are locked, handed out
// an hour ago, or of another shape: an other program, a seven-letter suffix, no number, no suffix,
// a prefix. Also kept are a missing mark or a mark that is a link or folder, a plain file, and a
// link to a folder. The mixed-case suffix of prog-123 still fits.
TEST(ProcessTempFolder, OnlyFoldersOfEndedProgramsOfTheSameNameAreRemoved) {
    testing::ScratchFolder parent;
    const auto at = [&](const std::string& name) { return parent / name; };
    MakeOurFolderWithFile(at("prog-123-abcDE1"));  // ended
    MakeOurFolderWithFile(at("prog-124-abcdef"));  // still running: holds its lock
    MakeOurFolderWithFile(at("prog-125-abcdef"));  // ended, handed a page out an hour ago
    MarkHandedOutAgo(at("prog-125-abcdef"), std::chrono::hours(1));
    MakeOurFolderWithFile(at("prog-126-abcdef"));  // ended, handed out two days ago
    MarkHandedOutAgo(at("prog-126-abcdef"), std::chrono::hours(48));
    // Not ours: another program, other name shapes, a file, a link.
    for (const char* name : {"other-127-abcdef", "prog-128-abcdefg", "prog-x-abcdef", "prog--abcdef",
                             "prog-129", "xprog-130-abcdef"}) {
        MakeOurFolderWithFile(at(name));
    }
    // The right name but no mark of ours: a user's own folder, or a mark
    // that is a link or a folder.
    MakeFolderWithFile(at("prog-2024-backup"));
    MakeFolderWithFile(at("prog-133-abcdef"));
    fs::create_symlink(at("elsewhere/page.htm"), at("prog-133-abcdef") + "/" + kMadeMark);
    MakeFolderWithFile(at("prog-134-abcdef"));
    fs::create_directory(at("prog-134-abcdef") + "/" + kMadeMark);
    ASSERT_TRUE(WriteWholeFile(at("prog-131-abcdef"), "a file of that name"));
    MakeFolderWithFile(at("elsewhere"));
    fs::create_directory_symlink(at("elsewhere"), at("prog-132-abcdef"));

    // The exclusive flock stands in for the running program that owns prog-124. The remover must
    // skip a folder whose lock it cannot take.
    const int held = open(at("prog-124-abcdef").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(RemoveStaleTempFolders("prog", parent.path()), 2);
    // Closing the descriptor drops the lock.
    close(held);

    EXPECT_FALSE(Exists(at("prog-123-abcDE1")));
    EXPECT_FALSE(Exists(at("prog-126-abcdef")));
    for (const char* name : {"prog-124-abcdef", "prog-125-abcdef", "other-127-abcdef",
                             "prog-128-abcdefg", "prog-x-abcdef", "prog--abcdef", "prog-129",
                             "xprog-130-abcdef", "prog-131-abcdef", "prog-132-abcdef",
                             "prog-2024-backup/page.htm", "prog-133-abcdef/page.htm",
                             "prog-134-abcdef/page.htm"}) {
        EXPECT_TRUE(Exists(at(name))) << name;
    }
    // prog-132 is a link to this folder, and the link is not followed into it.
    EXPECT_TRUE(Exists(at("elsewhere/page.htm")));
}

// The child never lets its ProcessTempFolder be destroyed, so only the next start can tidy its
// folder.
TEST(ProcessTempFolder, AKilledProgramsFolderStaysWhileItRunsAndGoesAtTheNextStart) {
    testing::ScratchFolder parent;
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ProcessTempFolder temp("prog", parent.path());
        WriteWholeFile(MakeTempFileName(), "left behind");
        // The newline ends the path for the reading loop below.
        const std::string path = temp.path() + "\n";
        if (write(pipe_ends[1], path.data(), path.size()) < 0) _exit(1);
        for (;;) pause();
    }
    // Without closing its own write end, the parent's read would wait forever if the child died
    // before writing.
    close(pipe_ends[1]);
    std::string child_folder;
    char c;
    while (read(pipe_ends[0], &c, 1) == 1 && c != '\n') child_folder += c;
    close(pipe_ends[0]);
    ASSERT_FALSE(child_folder.empty());

    // The live child's folder is not stale, so nothing is removed.
    EXPECT_EQ(RemoveStaleTempFolders("prog", parent.path()), 0);
    EXPECT_TRUE(Exists(child_folder));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(Exists(child_folder)) << "nobody tidied up";

    // Constructing the folder sweeps stale folders first, so the killed child's folder goes here.
    ProcessTempFolder next_start("prog", parent.path());
    EXPECT_FALSE(Exists(child_folder));
    EXPECT_TRUE(Exists(next_start.path()));
}

TEST(ProcessTempFolder, FilesHandedOutStayAndOnlyTheFolderOwnFilesAreRemoved) {
    testing::ScratchFolder parent;
    const std::string outside = parent / "outside.htm";
    ASSERT_TRUE(WriteWholeFile(outside, "not ours"));
    std::string folder, shown, replaced;
    {
        ProcessTempFolder temp("prog", parent.path());
        folder = temp.path();
        shown = MakeTempFileNameWithExtension("htm");
        replaced = MakeTempFileNameWithExtension("htm");
        ASSERT_TRUE(WriteWholeFile(shown, "shown outside"));
        ASSERT_TRUE(WriteWholeFile(replaced, "replaced"));

        MarkHandedOut(shown);
        // MarkHandedOut ignores a path outside the folder.
        MarkHandedOut(outside);  // ignored
        EXPECT_FALSE(RemoveTempFile(shown));
        EXPECT_TRUE(RemoveTempFile(replaced));
        // RemoveTempFile refuses anything outside the folder, also when reached through "..", and
        // it refuses the folder itself and its hand-out mark.
        for (const std::string& path : {outside, folder + "/../outside.htm", folder,
                                        folder + "/" + kHandedOutMark}) {
            EXPECT_FALSE(RemoveTempFile(path)) << path;
        }
        EXPECT_TRUE(Exists(outside));
    }
    EXPECT_TRUE(Exists(shown)) << "a page handed out outlives the program";
    EXPECT_FALSE(Exists(replaced));

    {
        ProcessTempFolder next_start("prog", parent.path());
        EXPECT_TRUE(Exists(shown)) << "and stays for a while after";
    }
    // Setting the folder's hand-out mark back 25 hours lets the next start remove the whole
    // folder.
    MarkHandedOutAgo(folder, std::chrono::hours(25));
    ProcessTempFolder a_day_later("prog", parent.path());
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(Exists(outside));
}

TEST(ProcessTempFolder, AFolderHandedOutWholeKeepsEveryFile) {
    testing::ScratchFolder parent;
    ProcessTempFolder temp("prog", parent.path());
    const std::string page = MakeTempFileName();
    ASSERT_TRUE(WriteWholeFile(page, "page"));
    // A trailing slash marks the folder itself, which protects every file in it.
    MarkHandedOut(temp.path() + "/");
    EXPECT_FALSE(RemoveTempFile(page));
    EXPECT_TRUE(Exists(page));
}

// When TMPDIR names a missing folder, no folder is made and path() is empty. Names are still drawn
// in TMPDIR.
TEST(ProcessTempFolder, AMissingTemporaryFolderLeavesNamesWhereTheyWere) {
    ScopedEnv tmpdir("TMPDIR", "/nonexistent-folder");
    ProcessTempFolder temp("prog");
    EXPECT_EQ(temp.path(), "");
    EXPECT_EQ(MakeTempFileName().rfind("/nonexistent-folder/", 0), 0u);
}

}  // namespace
}  // namespace store
