// Symbolic links planted in a shared folder: files made for the programs' own
// use are never opened through them, and replaced files are written through
// a link only when it is this user's or root's.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "question_pattern.h"
#include "store/clock.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/exam_settings_file.h"
#include "store/fake_clock.h"
#include "store/link_guard.h"
#include "store/record_commands.h"
#include "store/scratch_folder.h"
#include "store/sibling_file.h"
#include "store/temp_file_name.h"
#include "store/whole_file.h"

namespace store {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 54321;
constexpr uid_t kThisTestUser = 12345;  // the user a child process becomes

const std::string kVictimBytes = "another user's chosen file";

// A link at `link` to `target`, owned by `owner` (this process's user when
// -1); false when that owner cannot be given (not running as root).
bool PlantLink(const std::string& target, const std::string& link, uid_t owner = uid_t(-1)) {
    if (::symlink(target.c_str(), link.c_str()) != 0) return false;
    return owner == uid_t(-1) || ::lchown(link.c_str(), owner, owner) == 0;
}

class PlantedLinks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        testing::WriteBytes(victim_, kVictimBytes);
    }
    // The victim still holds what its owner wrote.
    void ExpectVictimUntouched() { EXPECT_EQ(testing::ReadBytes(victim_), kVictimBytes); }

    testing::ScratchFolder dir_;
    const std::string victim_ = dir_ / "victim.txt";
};

TEST_F(PlantedLinks, ReplacingFollowsOnlyTheUsersOwnLinks) {
    // Own link, and a link to an own link: the file at the end is replaced,
    // the links stay links.
    ASSERT_TRUE(PlantLink(victim_, dir_ / "own"));
    ASSERT_TRUE(PlantLink("own", dir_ / "own-to-own"));
    std::string cause;
    ASSERT_TRUE(ReplaceFileContents(dir_ / "own-to-own", "new", &cause)) << cause;
    EXPECT_EQ(testing::ReadBytes(victim_), "new");
    EXPECT_TRUE(fs::is_symlink(dir_ / "own"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "own-to-own"));
    testing::WriteBytes(victim_, kVictimBytes);

    // Another user's link, alone or at any place in a chain.
    if (!PlantLink(victim_, dir_ / "planted", kOtherUser)) GTEST_SKIP() << "lchown needs root";
    ASSERT_TRUE(PlantLink("planted", dir_ / "own-to-planted"));
    for (const char* name : {"planted", "own-to-planted"}) {
        cause.clear();
        EXPECT_FALSE(ReplaceFileContents(dir_ / name, "stolen", &cause)) << name;
        EXPECT_NE(cause.find("其他用户建立的链接"), std::string::npos) << cause;
        EXPECT_NE(cause.find(dir_ / name), std::string::npos) << cause;
        ExpectVictimUntouched();
        EXPECT_TRUE(fs::is_symlink(dir_ / name));
    }
    // Nothing was left beside the target either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), {}), 5);
}

TEST_F(PlantedLinks, ALibraryIsCreatedOverAFileOnlyThroughTheUsersOwnLink) {
    // A user's own link to a library name elsewhere: created there.
    const std::string elsewhere = dir_ / "elsewhere.edb";
    ASSERT_TRUE(PlantLink(elsewhere, dir_ / "own.edb"));
    ASSERT_TRUE(CreateDatabase(dir_ / "own.edb", testing::ExamLibraryFields()));
    EXPECT_TRUE(fs::is_symlink(dir_ / "own.edb"));
    EXPECT_GT(fs::file_size(elsewhere), 0u);

    // Another user's link in the folder, to a file the user cares about.
    if (!PlantLink(victim_, dir_ / "wrong questions.edb", kOtherUser)) GTEST_SKIP() << "lchown needs root";
    EXPECT_FALSE(CreateDatabase(dir_ / "wrong questions.edb", testing::ExamLibraryFields()));
    EXPECT_EQ(LastDatabaseError(), -6) << "access denied";
    ExpectVictimUntouched();
}

TEST_F(PlantedLinks, LinkChainsThatEndNowhereOrNeverEndAreNotWritten) {
    ASSERT_TRUE(PlantLink("loop-b", dir_ / "loop-a"));
    ASSERT_TRUE(PlantLink("loop-a", dir_ / "loop-b"));
    std::string cause;
    EXPECT_FALSE(ReplaceFileContents(dir_ / "loop-a", "x", &cause));
    EXPECT_FALSE(cause.empty());
    // An own link to a file not yet there makes the file, as writing through
    // it always did.
    ASSERT_TRUE(PlantLink(dir_ / "made-later.txt", dir_ / "ahead"));
    ASSERT_TRUE(ReplaceFileContents(dir_ / "ahead", "made"));
    EXPECT_EQ(testing::ReadBytes(dir_ / "made-later.txt"), "made");
}

// The rule as a user who is not root meets it: root's links and the user's
// own are followed, another user's are not. A child process takes the
// user's identity so that this process keeps root's.
TEST_F(PlantedLinks, AsAnOrdinaryUserRootsAndOwnLinksWorkOthersDoNot) {
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    struct Case {
        const char* link;
        uid_t owner;
        bool allowed;
    } const cases[] = {
        {"roots", 0, true},
        {"users-own", kThisTestUser, true},
        {"someone-elses", kOtherUser, false},
    };
    for (const Case& c : cases) {
        if (!PlantLink(victim_, dir_ / c.link, c.owner)) GTEST_SKIP() << "lchown needs root";
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::seteuid(kThisTestUser) != 0) ::_exit(100);
        struct stat st;
        if (::stat(victim_.c_str(), &st) != 0) ::_exit(101);  // folders above not searchable
        int wrong = 0;
        for (size_t k = 0; k < std::size(cases); ++k) {
            const WriteTarget target = ResolveWriteTarget(dir_ / cases[k].link);
            const bool right = target.allowed() == cases[k].allowed &&
                               (!target.allowed() || target.path == victim_);
            if (!right) wrong |= 1 << k;
        }
        ::_exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100 || WEXITSTATUS(status) == 101) {
        GTEST_SKIP() << "cannot act as another user here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bit k set: case k decided wrongly";
}

TEST_F(PlantedLinks, TemporaryFilesSkipANamePlantedAsALinkToNothing) {
    FakeClock clock({2000, 1, 1, 0, 0, 0}, 1000);
    const ScopedClock installed(clock);
    // The name the next call would draw, taken by a link to a file that does
    // not exist yet: creating through it would make the planted target.
    const std::string first = MakeTempFileNameWithExtension("htm", dir_.path());
    const std::string lure = dir_ / "lure.htm";
    clock.SetTickCount(999);  // the next call draws the same number again
    ASSERT_TRUE(PlantLink(lure, first));
    const std::optional<std::string> made = CreateTempFile("htm", "<p>page</p>", dir_.path());
    ASSERT_TRUE(made.has_value());
    EXPECT_NE(*made, first);
    EXPECT_EQ(testing::ReadBytes(*made), "<p>page</p>");
    EXPECT_FALSE(fs::exists(lure));
    EXPECT_TRUE(fs::is_symlink(first));
}

// Files made only when missing (server.ini, a library's settings file): a
// link of another user at the name, to a file or to nothing yet, is neither
// written through nor made to point at a new file.
TEST_F(PlantedLinks, FilesMadeWhenMissingAreNeverMadeThroughALink) {
    const std::string library = dir_ / "lib.edb";
    const std::string lure = dir_ / "lure.ini";
    struct Case {
        const char* what;
        std::string link;
        std::string to;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"to a file", dir_ / "server.ini", victim_,
         [&] { CreateFileIfMissing(dir_ / "server.ini", "template"); }},
        {"to nothing yet", dir_ / "server.ini", lure,
         [&] { CreateFileIfMissing(dir_ / "server.ini", "template"); }},
        {"settings to a file", ExamSettingsFileName(library), victim_,
         [&] { EnsureExamSettingsFile(library); }},
        {"settings to nothing yet", ExamSettingsFileName(library), lure,
         [&] { EnsureExamSettingsFile(library); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!PlantLink(c.to, c.link, kOtherUser)) GTEST_SKIP() << "lchown needs root";
        c.make();
        ExpectVictimUntouched();
        EXPECT_FALSE(fs::exists(lure));
        EXPECT_TRUE(fs::is_symlink(c.link));
        fs::remove(c.link);
    }
}

// Every name a sibling file of this process may take next, planted as a link
// to the victim: the sibling is made under a later name, and no planted link
// is written through, replaced or removed.
class PlantedSiblings : public PlantedLinks {
protected:
    static constexpr int kPlanted = 100;

    void SetUp() override {
        PlantedLinks::SetUp();
        // The process's next sibling number, from a sibling made and removed.
        const std::string probe = dir_ / "probe";
        std::unique_ptr<File> file;
        std::string made;
        ASSERT_EQ(CreateSiblingFile(DefaultFileSystem(), probe, "", ShareMode::kDenyNone, &file, &made),
                  FileError::kNone);
        file.reset();
        fs::remove(made);
        next_number_ = std::stoi(made.substr(made.rfind('.') + 1)) + 1;
    }

    void PlantSiblingNames(const std::string& beside, const char* suffix) {
        for (int n = next_number_; n < next_number_ + kPlanted; ++n) {
            const std::string name = beside + "." + std::to_string(::getpid()) + "." +
                                     std::to_string(n) + suffix;
            ASSERT_TRUE(PlantLink(victim_, name));
            planted_.push_back(name);
        }
    }
    void ExpectPlantedLinksKept() {
        for (const std::string& name : planted_) {
            ASSERT_TRUE(fs::is_symlink(name)) << name;
        }
    }
    // Files beside the library that are neither planted nor the library.
    std::vector<std::string> LeftBehind() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_symlink() && name != "lib.edb" && name != "lib.EDT" && name != "victim.txt") {
                found.push_back(name);
            }
        }
        return found;
    }

    int next_number_ = 0;
    std::vector<std::string> planted_;
};

TEST_F(PlantedSiblings, CreatedAndRenamedSiblingsNeverUseATakenName) {
    const std::string base = dir_ / "lib.edb";
    testing::WriteBytes(base, "library");
    PlantSiblingNames(base, ".new");
    PlantSiblingNames(base, ".old");

    std::unique_ptr<File> file;
    std::string made;
    ASSERT_EQ(CreateSiblingFile(DefaultFileSystem(), base, ".new", ShareMode::kExclusive, &file, &made),
              FileError::kNone);
    EXPECT_FALSE(fs::is_symlink(made));
    ASSERT_EQ(file->WriteAt(0, "copy", 4), FileError::kNone);
    file.reset();

    std::string backup;
    ASSERT_EQ(RenameToSibling(DefaultFileSystem(), base, ".old", &backup), FileError::kNone);
    EXPECT_EQ(testing::ReadBytes(backup), "library");
    EXPECT_FALSE(fs::exists(base));
    EXPECT_EQ(testing::ReadBytes(made), "copy");
    ExpectVictimUntouched();
    ExpectPlantedLinksKept();
}

TEST_F(PlantedSiblings, RekeyingAndPackingALibraryWriteNoPlantedLink) {
    const std::string library = dir_ / "lib.edb";
    const std::string memo = dir_ / "lib.EDT";
    ASSERT_TRUE(CreateExamLibrary(library, gbk("旧")));
    ASSERT_TRUE(OpenDatabase(library, gbk("旧")));
    ASSERT_TRUE(testing::AppendPatternQuestions(0, 0, 6));
    for (const std::string& file : {library, memo}) {
        PlantSiblingNames(file, ".new");
        PlantSiblingNames(file, ".old");
        PlantSiblingNames(file, ".pack");
    }

    ASSERT_TRUE(SetDatabasePassword(gbk("新"))) << LastDatabaseError();
    GoToRecord(2);
    ASSERT_TRUE(DeleteRecords());
    ASSERT_TRUE(PackDatabase()) << LastDatabaseError();
    CloseAllDatabases();

    ExpectVictimUntouched();
    ExpectPlantedLinksKept();
    EXPECT_TRUE(LeftBehind().empty()) << LeftBehind().front();
    ASSERT_TRUE(OpenDatabase(library, gbk("新")));
    EXPECT_EQ(testing::PatternIndexes(), (std::vector<int>{0, 2, 3, 4, 5}));
    CloseAllDatabases();
}

}  // namespace
}  // namespace store
