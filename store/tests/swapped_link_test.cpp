// Another user swaps a link of his in and out of a library's names in an
// open shared folder while the user writes the library again and again:
// every write lands in the library, none in the file the link leads to, and
// an open that meets the link is refused as a link.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database_fixture.h"
#include "store/checked_library_open.h"
#include "store/command_support.h"
#include "store/record_commands.h"
#include "store/commands.h"
#include "store/database_names.h"
#include "store/name_swapper.h"
#include "store/scratch_folder.h"

namespace store {
namespace {

using testing::NameSwapper;

constexpr uid_t kOtherUser = 54321;
constexpr int kWrites = 1000;  // per case

int32_t RecordCount(const std::string& path) {
    if (!OpenDatabase(path)) return -1;
    GoToFirstRecord();
    int32_t count = 0;
    while (!IsAfterLastRecord()) {
        ++count;
        SkipRecords(1);
    }
    CloseDatabase();
    return count;
}

class SwappedLinks : public ::testing::Test {
protected:
    void SetUp() override {
        if (shared_.path().empty()) GTEST_SKIP() << "no shared folder below /tmp";
        // The user's own library, private, outside the shared folder.
        ASSERT_TRUE(CreateDatabase(victim_, testing::ExamLibraryFields()));
        ASSERT_EQ(::chmod(victim_.c_str(), 0600), 0);
        victim_bytes_ = testing::ReadBytes(victim_);
        victim_memo_bytes_ = testing::ReadBytes(MemoFileName(victim_));

        ASSERT_TRUE(CreateDatabase(library_, testing::ExamLibraryFields()));
        pairs_ = testing::LinksToSwapWith(library_, victim_, kOtherUser);
        if (pairs_.empty()) GTEST_SKIP() << "lchown needs root";
    }

    void ExpectVictimUntouched() {
        EXPECT_TRUE(testing::ReadBytes(victim_) == victim_bytes_) << "the user's own library was written";
        EXPECT_TRUE(testing::ReadBytes(MemoFileName(victim_)) == victim_memo_bytes_)
            << "the user's own memo file was written";
    }

    // The names swapped with the links: the .edb, the memo file, or both in
    // turn.
    struct Swapped {
        const char* what;
        NameSwapper::Pairs pairs;
    };
    std::vector<Swapped> Cases() const {
        return {{"the .edb", {pairs_[0]}}, {"the memo file", {pairs_[1]}}, {"both", pairs_}};
    }

    // One record, with a memo value, so that both files are written.
    static bool AppendOne(int i) {
        return AppendRecord({TypedValue::Text("n" + std::to_string(i)),
                             TypedValue::Text(std::string(600, 'x'))});
    }

    testing::ScratchFolder private_{"swapped"};
    testing::SharedFolder shared_;
    const std::string victim_ = private_ / "own.edb";
    const std::string library_ = shared_ / "lib.edb";
    std::string victim_bytes_;
    std::string victim_memo_bytes_;
    NameSwapper::Pairs pairs_;
};

TEST_F(SwappedLinks, WritesLandInTheLibraryOrAreRefusedAsALinkNeverBeyondIt) {
    // The engine's own open by name, and the open that confirms the files
    // opened are those checked, which names the file when it refuses.
    for (const bool checked : {false, true}) {
        for (const Swapped& c : Cases()) {
            SCOPED_TRACE(std::string(c.what) + (checked ? ", checked open" : ", engine's open"));
            const int32_t before = RecordCount(library_);
            NameSwapper swapper(c.pairs, kOtherUser);
            if (!swapper.started()) GTEST_SKIP() << "cannot act as another user here";
            int appended = 0;
            for (int i = 0; i < kWrites; ++i) {
                if (checked) {
                    const CheckedLibraryOpen open = OpenLibraryAsChecked(library_);
                    if (!open.opened) {
                        ASSERT_NE(open.refusal.find(shared_.path()), std::string::npos)
                            << open.refusal << LastDatabaseError();
                        continue;
                    }
                } else if (!OpenDatabase(library_)) {
                    continue;
                }
                if (AppendOne(i)) ++appended;
                CloseDatabase();
            }
            swapper.Stop();
            ExpectVictimUntouched();
            EXPECT_EQ(RecordCount(library_), before + appended);
        }
    }
}

// The engine's own file system, with the names of a pair swapped the
// moment before the engine opens the first of them: between the check and
// the open, every time.
class SwapBeforeOpen : public FileSystem {
public:
    SwapBeforeOpen(std::string first, std::string second)
        : first_(std::move(first)), second_(std::move(second)) {}
    FileError Open(const std::string& path, FileAccess access, ShareMode share,
                   OpenDisposition disposition, std::unique_ptr<File>* file) override {
        if (path == first_ && !swapped_) {
            swapped_ = ::renameat2(AT_FDCWD, first_.c_str(), AT_FDCWD, second_.c_str(),
                                   RENAME_EXCHANGE) == 0;
        }
        return base_.Open(path, access, share, disposition, file);
    }
    FileError Remove(const std::string& path) override { return base_.Remove(path); }
    FileError Rename(const std::string& from, const std::string& to) override {
        return base_.Rename(from, to);
    }
    FileError RenameNoReplace(const std::string& from, const std::string& to) override {
        return base_.RenameNoReplace(from, to);
    }
    void CopyPermissions(const std::string& from, const std::string& to) override {
        base_.CopyPermissions(from, to);
    }
    bool swapped() const { return swapped_; }

private:
    FileSystem& base_ = DefaultFileSystem();
    std::string first_, second_;
    bool swapped_ = false;
};

TEST_F(SwappedLinks, AnOpenThatMeetsOtherFilesThanTheCheckIsRefusedAndLeavesNothingOpen) {
    const std::string other = shared_ / "other.edb";
    ASSERT_TRUE(CreateDatabase(other, testing::ExamLibraryFields()));
    struct Case {
        const char* what;
        std::string swapped_with;
        const char* refusal;
    };
    const Case cases[] = {
        // Another plain file opens well, but is not the one checked.
        {"another library's memo file", MemoFileName(other), "换成了另一个文件"},
        {"another library", other, "换成了另一个文件"},
        // The link makes the engine's open fail; the names show why.
        {"another user's link", shared_ / "swap.edb", "其他用户建立的链接"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.swapped_with == MemoFileName(other) ? MemoFileName(library_) : library_;
        const std::string bytes = testing::ReadBytes(c.swapped_with);
        ASSERT_TRUE(OpenDatabase(victim_));  // current before, and after
        SwapBeforeOpen swapping(name, c.swapped_with);
        ProcessDatabaseList().set_file_system(swapping);
        OpenDatabaseOptions options;
        options.alias = "target";
        const CheckedLibraryOpen open = OpenLibraryAsChecked(library_, options);
        ProcessDatabaseList().set_file_system(DefaultFileSystem());
        EXPECT_TRUE(swapping.swapped());
        EXPECT_FALSE(open.opened);
        EXPECT_NE(open.refusal.find(c.refusal), std::string::npos) << open.refusal;
        EXPECT_NE(open.refusal.find("“" + name + "”"), std::string::npos) << "names the file";
        EXPECT_EQ(ProcessDatabaseList().size(), 1);
        EXPECT_EQ(ProcessDatabaseList().Current()->full_path(), victim_);
        CloseAllDatabases();
        // Put back, and unwritten.
        ASSERT_EQ(::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, c.swapped_with.c_str(), RENAME_EXCHANGE), 0);
        EXPECT_EQ(testing::ReadBytes(c.swapped_with), bytes);
    }
    ExpectVictimUntouched();
}

}  // namespace
}  // namespace store
