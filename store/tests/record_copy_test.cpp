/*
 * Tests copying records between open databases. AppendRecordsFrom appends the records of a named
 * source that meet an optional condition to the current database, pairing fields by name.
 * AppendRecordsInKeyOrder appends the source's matches in the order of a key list. The fixture
 * makes two exam libraries: ten writer-1 questions in the source and two writer-2 questions in the
 * destination, which is opened last and so is current. Checks cover which records arrive and in
 * what order, deleted marks, serials, untouched current records, and what remains after read or
 * memo-write faults.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "library_probe.h"
#include "question_pattern.h"
#include "store/command_support.h"
#include "store/commands.h"
#include "store/database_names.h"
#include "store/exam_library.h"
#include "store/faulty_file_system.h"
#include "store/gbk.h"
#include "store/record_commands.h"
#include "store/scratch_folder.h"

namespace store {
namespace {

const std::string kPassword = gbk("复制");

class RecordCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateExamLibrary(source_, kPassword));
        ASSERT_TRUE(CreateExamLibrary(dest_, kPassword));
        ASSERT_TRUE(OpenDatabase(source_, kPassword));
        ASSERT_TRUE(testing::AppendPatternQuestions(1, 0, 10));
        // Opened last, dest is the current database, and after its two appends its current record
        // is 2.
        ASSERT_TRUE(OpenDatabase(dest_, kPassword));
        ASSERT_TRUE(testing::AppendPatternQuestions(2, 0, 2));
    }
    void TearDown() override {
        CloseAllDatabases();
        // Puts back the default file system so that a faulty one installed by a test does not
        // outlive it.
        ProcessDatabaseList().set_file_system(DefaultFileSystem());
    }

    // Copies the source's questions whose type is `type` into the current
    // database.
    static bool CopyType(int32_t type) {
        // The condition runs while a source record is current, so ReadFieldInt reads the source's
        // type.
        return AppendRecordsFrom("source", [type] { return ReadFieldInt("type") == type; });
    }

    testing::ScratchFolder dir_;
    // dir_ is declared first, so the folder exists before these paths are formed from it.
    const std::string source_ = dir_ / "source.edb";
    const std::string dest_ = dir_ / "dest.edb";
};

TEST_F(RecordCopyTest, CopiesTheRecordsThatMeetTheCondition) {
    // Moves dest's current record away from its last record so the test can show the copy leaves
    // it there.
    GoToRecord(1);
    ASSERT_TRUE(CopyType(3)) << LastDatabaseError();

    // Pattern questions of writer 1 have type 1 + (index + 1) % 5: 3 for
    // indexes 1 and 6. Memos arrive in new chains of the destination.
    EXPECT_EQ(GetRecordNumber(), 1) << "destination and its record stay current";
    std::vector<std::pair<int, int>> records;
    for (GoToFirstRecord(); !IsAfterLastRecord(); SkipRecords()) {
        int writer = -1, index = -1;
        EXPECT_TRUE(testing::CurrentRecordIsWhole(&writer, &index));
        records.push_back({writer, index});
    }
    // dest's own records stay first, and the copies follow in source order.
    EXPECT_EQ(records, (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {1, 1}, {1, 6}}));
    const testing::LibraryProbe probe = testing::ProbeLibrary(dest_, kPassword);
    // The copies take serials 3 and 4 from dest's counter, not the source's serials 2 and 7.
    EXPECT_EQ(probe.serials, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(probe.next_serial, 5);

    SelectDatabase("source");
    // 10 is the source's last append, where its current record was left.
    EXPECT_EQ(GetRecordNumber(), 10) << "the source's current record is untouched too";
}

TEST_F(RecordCopyTest, ConditionNeverTrueCopiesNothingAndSucceeds) {
    // The comparison is on raw bytes: with no match, not even the header may be rewritten.
    const std::string before = testing::ReadBytes(dest_);
    EXPECT_TRUE(AppendRecordsFrom("source", [] { return false; }));
    EXPECT_EQ(testing::ReadBytes(dest_), before);
}

TEST_F(RecordCopyTest, DeletedSourceRecordsArriveDeleted) {
    SelectDatabase("source");
    GoToRecord(4);
    ASSERT_TRUE(DeleteRecords());
    SelectDatabase("dest");
    ASSERT_TRUE(AppendRecordsFrom("source"));
    const testing::LibraryProbe probe = testing::ProbeLibrary(dest_, kPassword);
    // The count is dest's 2 records plus all 10 source records, the deleted one included.
    ASSERT_EQ(probe.record_count, 12);
    // The sixth record is source record 4. The copies take serials 3 to 12, so it gets 6, negated
    // to carry its deleted mark.
    EXPECT_EQ(probe.serials[5], -6);
    EXPECT_EQ(probe.serials[6], 7);
    GoToRecord(6);
    int writer = -1, index = -1;
    EXPECT_TRUE(testing::CurrentRecordIsWhole(&writer, &index));  // values kept
    EXPECT_EQ(index, 3);
}

TEST_F(RecordCopyTest, SourceNotOpenChangesNothing) {
    // A name that is not open fails before anything is written.
    EXPECT_FALSE(AppendRecordsFrom("missing"));
    EXPECT_EQ(LastDatabaseError(), dberr::kDatabaseNotOpen);
    EXPECT_EQ(GetRecordNumber(), 2) << "dest stays current";
    CloseAllDatabases();
    EXPECT_FALSE(AppendRecordsFrom("source"));
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentDatabase);
}

TEST_F(RecordCopyTest, FieldsPairByNameAndTypeWithTextCutAndNumbersConverted) {
    const std::vector<FieldInf> from_fields = {
        {"number", 10, 19}, {"score", 6, 0}, {"count", 3, 0}, {"note", 12, 0}, {"only_here", 3, 0}};
    const std::vector<FieldInf> to_fields = {
        {"NUMBER", 10, 5}, {"score", 3, 0}, {"count", 5, 0}, {"note", 11, 0}, {"extra", 3, 0}};
    ASSERT_TRUE(CreateDatabase(dir_ / "from.edb", from_fields));
    ASSERT_TRUE(CreateDatabase(dir_ / "to.edb", to_fields));
    ASSERT_TRUE(OpenDatabase(dir_ / "from.edb"));
    // The fifth value goes to only_here, which has no partner in to.edb, while extra has no source
    // and keeps 0.
    ASSERT_TRUE(AppendRecord({std::string("ABCDEFGHIJ"), 7.9, 42, std::string("memo"), 5}));
    ASSERT_TRUE(AppendRecord({std::string("XY"), -2.5, -1, std::string(), 6}));
    ASSERT_TRUE(OpenDatabase(dir_ / "to.edb"));

    // The first pass copies every pairing field of both records, and they become records 1 and 2.
    ASSERT_TRUE(AppendRecordsFrom("from")) << LastDatabaseError();
    // Names picked: only those given (unknown ones skipped).
    ASSERT_TRUE(AppendRecordsFrom("from", {}, {"count", "nothing", "COUNT"}));

    GoToFirstRecord();
    EXPECT_EQ(ReadFieldText("number"), "ABCDE");  // cut to the destination
    EXPECT_EQ(ReadFieldInt("score"), 7);          // double -> integer, toward zero
    EXPECT_EQ(ReadFieldFloat("count"), 42.0f);
    EXPECT_EQ(ReadField("note").bytes(), "") << "memo and byte set do not pair";
    EXPECT_EQ(ReadFieldInt("extra"), 0);
    SkipRecords();
    EXPECT_EQ(ReadFieldText("number"), "XY");
    EXPECT_EQ(ReadFieldInt("score"), -2);
    EXPECT_EQ(ReadFieldFloat("count"), -1.0f);
    SkipRecords();
    // The third record comes from the second pass, which named only count, so its other fields
    // stay empty.
    EXPECT_EQ(ReadFieldText("number"), "");
    EXPECT_EQ(ReadFieldInt("score"), 0);
    EXPECT_EQ(ReadFieldFloat("count"), 42.0f);
}

TEST_F(RecordCopyTest, LibraryCopiedIntoItself) {
    SelectDatabase("source");
    // The source is read and written at once. Twenty records, indexes 0 to 9 twice, show the copy
    // takes only the ten present when it began.
    ASSERT_TRUE(AppendRecordsFrom("source"));
    const std::vector<int> indexes = testing::PatternIndexes();
    ASSERT_EQ(indexes.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(indexes[size_t(i)], i % 10);
}

TEST_F(RecordCopyTest, MemoFailureLeavesTheCountAsItWas) {
    CloseAllDatabases();
    FaultyFileSystem faulty;
    ProcessDatabaseList().set_file_system(faulty);
    ASSERT_TRUE(OpenDatabase(source_, kPassword));
    ASSERT_TRUE(OpenDatabase(dest_, kPassword));
    // Writes to dest's memo file start failing with a full disk partway through the copy.
    faulty.FailAfter(FaultyFileSystem::Op::kWrite, 8, FileError::kDiskFull, true, "dest.EDT");
    EXPECT_FALSE(AppendRecordsFrom("source"));
    EXPECT_EQ(LastDatabaseError(), dberr::kDiskFull);
    faulty.Heal();
    EXPECT_EQ(GetRecordNumber(), 1) << "dest current, its record where it was";
    CloseAllDatabases();
    // The record count on disk is still 2, so no copied record was counted.
    EXPECT_EQ(testing::ProbeLibrary(dest_, kPassword).record_count, 2);
    ASSERT_TRUE(OpenDatabase(dest_, kPassword));
    EXPECT_EQ(testing::PatternIndexes(), (std::vector<int>{0, 1}));
}

TEST_F(RecordCopyTest, ReadFailurePartWayKeepsAndCountsWhatWasCopied) {
    CloseAllDatabases();
    FaultyFileSystem faulty;
    ProcessDatabaseList().set_file_system(faulty);
    ASSERT_TRUE(OpenDatabase(source_, kPassword));
    ASSERT_TRUE(OpenDatabase(dest_, kPassword));
    // Batches of 71 records: the second batch of the source cannot be read.
    ASSERT_TRUE(SelectDatabase("source"));
    // The source now has 100 records, more than one batch of 71.
    ASSERT_TRUE(testing::AppendPatternQuestions(1, 10, 90));
    ASSERT_TRUE(SelectDatabase("dest"));
    // The source's count and its first batch are read; the second batch
    // is not.
    faulty.FailAfter(FaultyFileSystem::Op::kRead, 2, FileError::kHardwareIo, true, "source.edb");
    EXPECT_FALSE(AppendRecordsFrom("source"));
    EXPECT_EQ(LastDatabaseError(), dberr::kHardwareIo);
    faulty.Heal();
    EXPECT_EQ(GetRecordNumber(), 1);
    std::vector<int> expected = {0, 1};
    // The whole first batch of source records, indexes 0 to 70, is kept after dest's indexes 0 and
    // 1.
    for (int i = 0; i < 71; ++i) expected.push_back(i);
    EXPECT_EQ(testing::PatternIndexes(), expected);
    // Serials 1 and 2 plus 71 copies numbered 3 to 73 give 74, so the count matches what was
    // copied.
    EXPECT_EQ(testing::ProbeLibrary(dest_, kPassword).next_serial, 74);
}

// The number field of a pattern question, used here as a search key.
std::string PatternNumber(int writer, int index) { return testing::MakePatternQuestion(writer, index).number; }

// The key function for key-order copies. It reads whichever database is current when it is called.
std::string CurrentNumber() { return ReadFieldText("number"); }

// Both files of a library, for comparing two libraries byte for byte.
std::string LibraryBytes(const std::string& path) {
    // The separator keeps two different splits of the same bytes from comparing equal.
    return testing::ReadBytes(path) + "|" + testing::ReadBytes(MemoFileName(path));
}

void CopyLibrary(const std::string& from, const std::string& to) {
    // copy_file fails when the target exists, so callers pass names that are not yet used.
    std::filesystem::copy_file(from, to);
    std::filesystem::copy_file(MemoFileName(from), MemoFileName(to));
}

// Writer 1's questions 0 to 99, question 3 a second time behind them and
// question 6 deleted: two records share a key, one arrives deleted, and the
// records span two scan batches.
class KeyOrderCopyTest : public RecordCopyTest {
protected:
    void SetUp() override {
        RecordCopyTest::SetUp();
        ASSERT_TRUE(SelectDatabase("source"));
        ASSERT_TRUE(testing::AppendPatternQuestions(1, 10, 90));
        // Question 3 again, as record 101.
        ASSERT_TRUE(testing::AppendPatternQuestions(1, 3, 1));
        // Record 7 holds question 6, because the records start at question 0.
        ASSERT_TRUE(GoToRecord(7));
        ASSERT_TRUE(DeleteRecords());
        ASSERT_TRUE(SelectDatabase("dest"));
    }
};

TEST_F(KeyOrderCopyTest, WritesTheSameBytesAsOneCopyPerKey) {
    std::vector<std::string> every_number_backwards;
    // The keys run from 99 down to 0, the reverse of record order.
    for (int i = 99; i >= 0; --i) every_number_backwards.push_back(PatternNumber(1, i));
    // Keys in another order than the records, a key twice, a key that
    // matches nothing, one matching two records and one matching a deleted
    // record; then every key, so that the copy spans several write batches.
    const struct {
        std::vector<std::string> keys;
        int32_t records_added;
    } cases[] = {
        {{PatternNumber(1, 7), PatternNumber(1, 3), PatternNumber(1, 1), "no such number",
          PatternNumber(1, 7), PatternNumber(1, 6), PatternNumber(1, 95)},
         7},
        {every_number_backwards, 101},
        {{}, 0},
    };
    // Closed so that each round can copy dest's files and open fresh copies.
    CloseAllDatabases();
    int round = 0;
    for (const auto& [keys, records_added] : cases) {
        SCOPED_TRACE(::testing::Message() << "key list " << round);
        const std::string per_key = dir_ / ("per-key-" + std::to_string(round) + ".edb");
        const std::string one_pass = dir_ / ("one-pass-" + std::to_string(round) + ".edb");
        ++round;
        // Both destinations start as identical copies of dest, so any byte difference comes from
        // the copy method.
        CopyLibrary(dest_, per_key);
        CopyLibrary(dest_, one_pass);
        ASSERT_TRUE(OpenDatabase(source_, kPassword));
        ASSERT_TRUE(GoToRecord(50));

        ASSERT_TRUE(OpenDatabase(per_key, kPassword));
        ASSERT_TRUE(GoToRecord(2));
        // The reference copy does a full scan per key, with repeated keys copied again.
        for (const std::string& key : keys) {
            ASSERT_TRUE(AppendRecordsFrom("source", [&key] { return CurrentNumber() == key; }));
        }
        ASSERT_TRUE(OpenDatabase(one_pass, kPassword));
        ASSERT_TRUE(GoToRecord(2));
        // Equal bytes here mean matches arrive in key order, with one key's matches in record
        // order.
        ASSERT_TRUE(AppendRecordsInKeyOrder("source", CurrentNumber, keys)) << LastDatabaseError();
        EXPECT_EQ(GetRecordNumber(), 2) << "destination and its record stay current";
        ASSERT_TRUE(SelectDatabase("source"));
        EXPECT_EQ(GetRecordNumber(), 50) << "the source's current record is untouched";
        CloseAllDatabases();

        // Comparing the library and its memo file covers record order, serials, deleted marks and
        // memo placement.
        EXPECT_TRUE(LibraryBytes(per_key) == LibraryBytes(one_pass));
        EXPECT_EQ(testing::ProbeLibrary(one_pass, kPassword).record_count, 2 + records_added);
    }
}

TEST_F(KeyOrderCopyTest, ReadFailurePartWayStillAppendsWhatWasFoundInKeyOrder) {
    CloseAllDatabases();
    FaultyFileSystem faulty;
    ProcessDatabaseList().set_file_system(faulty);
    ASSERT_TRUE(OpenDatabase(source_, kPassword));
    ASSERT_TRUE(OpenDatabase(dest_, kPassword));
    // The source's count and its first batch of 71 records are read; the
    // second batch is not.
    faulty.FailAfter(FaultyFileSystem::Op::kRead, 2, FileError::kHardwareIo, true, "source.edb");
    // Question 80 lies in the unread second batch and is dropped, while 5 and 2 from the first
    // batch still arrive in key order.
    EXPECT_FALSE(AppendRecordsInKeyOrder(
        "source", CurrentNumber, {PatternNumber(1, 80), PatternNumber(1, 5), PatternNumber(1, 2)}));
    EXPECT_EQ(LastDatabaseError(), dberr::kHardwareIo);
    faulty.Heal();
    EXPECT_EQ(testing::PatternIndexes(), (std::vector<int>{0, 1, 5, 2}));
    // The two copies used serials 3 and 4.
    EXPECT_EQ(testing::ProbeLibrary(dest_, kPassword).next_serial, 5);
}

TEST_F(KeyOrderCopyTest, MemoFailureKeepsAndCountsOnlyWholeRecords) {
    CloseAllDatabases();
    FaultyFileSystem faulty;
    ProcessDatabaseList().set_file_system(faulty);
    ASSERT_TRUE(OpenDatabase(source_, kPassword));
    ASSERT_TRUE(OpenDatabase(dest_, kPassword));
    std::vector<std::string> keys;
    // 21 keys, from 40 down to 20, all in the first batch.
    for (int i = 40; i >= 20; --i) keys.push_back(PatternNumber(1, i));
    faulty.FailAfter(FaultyFileSystem::Op::kWrite, 8, FileError::kDiskFull, true, "dest.EDT");
    EXPECT_FALSE(AppendRecordsInKeyOrder("source", CurrentNumber, keys));
    EXPECT_EQ(LastDatabaseError(), dberr::kDiskFull);
    faulty.Heal();
    CloseAllDatabases();
    ASSERT_TRUE(OpenDatabase(dest_, kPassword));
    const std::vector<int> indexes = testing::PatternIndexes();
    ASSERT_GT(indexes.size(), 2u);
    // Some keys but not all of them arrive. Each kept record must be the next key and whole.
    ASSERT_LT(indexes.size(), 2u + keys.size());
    for (size_t i = 2; i < indexes.size(); ++i) EXPECT_EQ(indexes[i], 40 - int(i - 2)) << i;
}

}  // namespace
}  // namespace store
