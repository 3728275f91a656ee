/*
 * Tests deleting and packing an exam library. DeleteRecords negates the serial of the current
 * record, or of every record meeting a condition, and the record stays readable. PackDatabase
 * writes the kept records to a .pack file beside the library and brings them back into it. It
 * shortens the library to its records and gives back the memo blocks of dropped records. Faults
 * come through the FaultyFileSystem installed before the library is made. Failures before the
 * write-back must leave both files unchanged with no .pack left, and a failing write-back must
 * still end with the packed records in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "library_probe.h"
#include "question_pattern.h"
#include "store/command_support.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/faulty_file_system.h"
#include "store/gbk.h"
#include "store/record_commands.h"
#include "store/scratch_folder.h"

namespace store {
namespace {

using Op = FaultyFileSystem::Op;

const std::string kPassword = gbk("整理");
constexpr int kRecords = 100;  // two scan batches of 71 exam-library records

// Matches the whole records whose index is a multiple of 3: 0, 3, …, 99, which is 34 of the 100.
bool EveryThird() {
    int writer = -1, index = -1;
    return testing::CurrentRecordIsWhole(&writer, &index) && index % 3 == 0;
}

// Indexes from `from` to `to` - 1, leaving out the multiples of 3 when asked, which is what a pack
// keeps after EveryThird.
std::vector<int> Indexes(int from, int to, bool skip_every_third) {
    std::vector<int> indexes;
    for (int i = from; i < to; ++i) {
        if (!skip_every_third || i % 3 != 0) indexes.push_back(i);
    }
    return indexes;
}

// Memo blocks that the contents of the every-third questions take.
int32_t BlocksOfEveryThird() {
    int32_t blocks = 0;
    for (int i = 0; i < kRecords; i += 3) {
        // Each block carries up to 500 content bytes, so content of 1001 bytes takes (1001 + 499)
        // / 500 = 3 blocks.
        blocks += int32_t(testing::MakePatternQuestion(0, i).content.size() + 499) / 500;
    }
    return blocks;
}

// Blocks given back by a pack: on the free list, or cut off the file.
int32_t FreedBlocks(const testing::LibraryProbe& before, const testing::LibraryProbe& after) {
    // For example, 5 more blocks on the free list and 3 fewer in the file count as 8 freed.
    return after.memo_free - before.memo_free + before.memo_blocks - after.memo_blocks;
}

class DeletePackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the library is made, so every file the tests touch goes through
        // faulty_.
        ProcessDatabaseList().set_file_system(faulty_);
        ASSERT_TRUE(CreateExamLibrary(path_, kPassword));
        ASSERT_TRUE(OpenDatabase(path_, kPassword));
        ASSERT_TRUE(testing::AppendPatternQuestions(0, 0, kRecords));
    }
    void TearDown() override {
        CloseAllDatabases();
        ProcessDatabaseList().set_file_system(DefaultFileSystem());
    }

    testing::LibraryProbe Probe() const { return testing::ProbeLibrary(path_, kPassword); }
    std::string Edb() const { return testing::ReadBytes(path_); }
    std::string Edt() const { return testing::ReadBytes(dir_ / "lib.EDT"); }

    // The records a fresh open finds, and that the count fits the file.
    std::vector<int> ReopenedIndexes() {
        CloseAllDatabases();
        const testing::LibraryProbe probe = Probe();
        // After a pack, the library must hold exactly its header and fields plus its count of
        // whole records, with no leftover tail.
        EXPECT_EQ(probe.file_length, probe.data_start + int64_t(probe.record_count) * probe.record_size);
        EXPECT_TRUE(OpenDatabase(path_, kPassword));
        return testing::PatternIndexes();
    }

    // The packed files beside the library.
    std::vector<std::string> PackedFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            if (entry.path().extension() == ".pack") found.push_back(entry.path().string());
        }
        return found;
    }

    FaultyFileSystem faulty_;
    testing::ScratchFolder dir_;
    const std::string path_ = dir_ / "lib.edb";
};

TEST_F(DeletePackTest, DeletingTwiceKeepsTheRecordDeletedAndReadable) {
    GoToRecord(4);
    ASSERT_TRUE(DeleteRecords());
    ASSERT_TRUE(DeleteRecords());
    // Deleting an already deleted record succeeds and keeps it deleted.
    EXPECT_EQ(GetRecordNumber(), 4);
    const testing::LibraryProbe probe = Probe();
    EXPECT_EQ(probe.record_count, kRecords);
    // Record 4 carries serial 4, now negated, and its neighbour keeps 5.
    EXPECT_EQ(probe.serials[3], -4);
    EXPECT_EQ(probe.serials[4], 5);
    int writer = -1, index = -1;
    EXPECT_TRUE(testing::CurrentRecordIsWhole(&writer, &index));
    EXPECT_EQ(index, 3);
}

TEST_F(DeletePackTest, DeleteNeedsACurrentRecord) {
    GoToFirstRecord();
    // Skipping back from the first record leaves no current record.
    SkipRecords(-1);
    EXPECT_FALSE(DeleteRecords());
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentRecord);
    GoToRecord(kRecords);
    SkipRecords();  // after the last
    EXPECT_FALSE(DeleteRecords());
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentRecord);
    CloseAllDatabases();
    EXPECT_FALSE(DeleteRecords());
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentDatabase);
    EXPECT_FALSE(PackDatabase());
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentDatabase);
}

TEST_F(DeletePackTest, DeleteWithConditionMarksEveryMatchAndKeepsTheCurrentRecord) {
    GoToRecord(50);
    ASSERT_TRUE(DeleteRecords(EveryThird));
    EXPECT_EQ(GetRecordNumber(), 50);
    const testing::LibraryProbe probe = Probe();
    // A serial is negative exactly for indexes 0, 3, …, 99.
    for (int i = 0; i < kRecords; ++i) EXPECT_EQ(probe.serials[size_t(i)] < 0, i % 3 == 0) << i;
    // Deleted records stay visible until the pack.
    EXPECT_EQ(testing::PatternIndexes(), Indexes(0, kRecords, false));
}

TEST_F(DeletePackTest, PackWithNothingDeletedWritesNothing) {
    GoToRecord(30);
    const std::string edb = Edb(), edt = Edt();
    EXPECT_TRUE(PackDatabase());
    // Even with nothing to drop, the pack makes record 1 current.
    EXPECT_EQ(GetRecordNumber(), 1);
    EXPECT_EQ(Edb(), edb);
    EXPECT_EQ(Edt(), edt);
    EXPECT_TRUE(PackedFiles().empty());
}

TEST_F(DeletePackTest, PackClosesUpTheKeptRecordsAndFreesTheirChains) {
    ASSERT_TRUE(DeleteRecords(EveryThird));
    const testing::LibraryProbe before = Probe();
    GoToRecord(40);
    ASSERT_TRUE(PackDatabase()) << LastDatabaseError();
    EXPECT_EQ(GetRecordNumber(), 1);

    const testing::LibraryProbe after = Probe();
    // 100 records less the 34 deleted ones.
    EXPECT_EQ(after.record_count, kRecords - 34);
    // The serial counter is not reset, so new records do not reuse serials.
    EXPECT_EQ(after.next_serial, before.next_serial);
    for (int32_t serial : after.serials) EXPECT_GT(serial, 0);
    EXPECT_EQ(FreedBlocks(before, after), BlocksOfEveryThird());
    // The memo file holds only whole blocks of 512 bytes.
    EXPECT_EQ(after.memo_length, int64_t(after.memo_blocks) * 512);
    EXPECT_EQ(testing::PatternIndexes(), Indexes(0, kRecords, true));
    EXPECT_EQ(ReopenedIndexes(), Indexes(0, kRecords, true));
    EXPECT_TRUE(PackedFiles().empty());
}

TEST_F(DeletePackTest, PackOfEverythingLeavesHeaderAndFieldsOnly) {
    ASSERT_TRUE(DeleteRecords([] { return true; }));
    ASSERT_TRUE(PackDatabase());
    EXPECT_EQ(testing::FileLength(path_), kExamLibraryDataStart);
    EXPECT_TRUE(IsAfterLastRecord());
    ASSERT_TRUE(testing::AppendPatternQuestions(0, 0, 1));
    // The counter survives the pack, so the new record gets 101, not 1.
    EXPECT_EQ(Probe().serials, (std::vector<int32_t>{kRecords + 1}));
}

TEST_F(DeletePackTest, PackOfALibraryOpenedReadOnlyChangesNothing) {
    ASSERT_TRUE(DeleteRecords(EveryThird));
    CloseAllDatabases();
    OpenDatabaseOptions read_only;
    read_only.read_only = true;
    read_only.password = kPassword;
    ASSERT_TRUE(OpenDatabase(path_, read_only)) << LastDatabaseError();
    const std::string edb = Edb(), edt = Edt();
    EXPECT_FALSE(PackDatabase());
    EXPECT_EQ(LastDatabaseError(), dberr::kAccessDenied);
    EXPECT_EQ(Edb(), edb);
    EXPECT_EQ(Edt(), edt);
}

// Every step before the packed records reach the library may fail: the
// library stays byte for byte as it was, and the packed file goes.
TEST_F(DeletePackTest, PackFailingBeforeTheWriteBackLeavesTheLibraryAsItWas) {
    struct Case {
        const char* what;
        std::function<void(FaultyFileSystem&)> fault;
    } const cases[] = {
        // Reads of the .edb: the count, then the first of two batches.
        {"second batch unreadable", [](FaultyFileSystem& fs) { fs.FailAfter(Op::kRead, 2, FileError::kHardwareIo, true, "lib.edb"); }},
        {"torn batch", [](FaultyFileSystem& fs) { fs.ShortReads(3 * kExamLibraryRecordSize); }},
        {"packed file cannot be made", [](FaultyFileSystem& fs) { fs.FailAfter(Op::kOpen, 0, FileError::kAccessDenied, true, ".pack"); }},
        {"packed file fills the disk", [](FaultyFileSystem& fs) { fs.FailAfter(Op::kWrite, 1, FileError::kDiskFull, true, ".pack"); }},
        {"packed file cannot be synced", [](FaultyFileSystem& fs) { fs.FailAfter(Op::kSync, 0, FileError::kHardwareIo, true, ".pack"); }},
        {"packed file cannot be read back", [](FaultyFileSystem& fs) { fs.FailAfter(Op::kRead, 0, FileError::kHardwareIo, true, ".pack"); }},
    };
    ASSERT_TRUE(DeleteRecords(EveryThird));
    const std::string edb = Edb(), edt = Edt();
    // One library serves every case, so each failure must leave it as the next case expects.
    for (const Case& c : cases) {
        GoToRecord(20);
        c.fault(faulty_);
        EXPECT_FALSE(PackDatabase()) << c.what;
        EXPECT_NE(LastDatabaseError(), 0) << c.what;
        faulty_.Heal();
        // Even a failed pack leaves record 1 current.
        EXPECT_EQ(GetRecordNumber(), 1) << c.what;
        EXPECT_EQ(Edb(), edb) << c.what;
        EXPECT_EQ(Edt(), edt) << c.what;
        EXPECT_TRUE(PackedFiles().empty()) << c.what;
    }
    // And the pack still works afterwards.
    EXPECT_TRUE(PackDatabase());
    EXPECT_EQ(ReopenedIndexes(), Indexes(0, kRecords, true));
}

TEST_F(DeletePackTest, WriteBackFailingPartWayPutsThePackedFileInPlace) {
    ASSERT_TRUE(DeleteRecords(EveryThird));
    const testing::LibraryProbe before = Probe();
    // Writes to lib.edb fail after the first one, so the library is partly overwritten.
    faulty_.FailAfter(Op::kWrite, 1, FileError::kHardwareIo, true, "lib.edb");
    EXPECT_FALSE(PackDatabase());
    EXPECT_EQ(LastDatabaseError(), dberr::kHardwareIo);
    faulty_.Heal();
    // The open database referred to the replaced file and is closed.
    EXPECT_EQ(GetRecordNumber(), 0);
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentDatabase);
    EXPECT_TRUE(PackedFiles().empty());
    EXPECT_EQ(ReopenedIndexes(), Indexes(0, kRecords, true));
    // The memo blocks are freed just as in a pack that succeeds.
    EXPECT_EQ(FreedBlocks(before, Probe()), BlocksOfEveryThird());
}

TEST_F(DeletePackTest, WhenEvenTheRenameFailsThePackedFileStaysBesideTheLibrary) {
    ASSERT_TRUE(DeleteRecords(EveryThird));
    faulty_.FailAfter(Op::kWrite, 1, FileError::kHardwareIo, true, "lib.edb");
    // Renames are refused as well, so the packed file cannot take the library's place.
    faulty_.FailAfter(Op::kRename, 0, FileError::kAccessDenied);
    EXPECT_FALSE(PackDatabase());
    faulty_.Heal();
    CloseAllDatabases();
    ASSERT_EQ(PackedFiles().size(), 1u);
    // Renaming the file by hand recovers every kept record, so the packed file was complete.
    std::filesystem::rename(PackedFiles().front(), path_);
    EXPECT_EQ(ReopenedIndexes(), Indexes(0, kRecords, true));
}

}  // namespace
}  // namespace store
