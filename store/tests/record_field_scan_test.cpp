#include "store/record_field_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database_fixture.h"
#include "lock_probe.h"
#include "question_pattern.h"
#include "store/command_support.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/faulty_file_system.h"
#include "store/gbk.h"
#include "store/record_commands.h"

namespace store {
namespace {

const std::string kPassword = gbk("扫描");
// 163840 bytes hold 71 exam-library records: 150 records are three batches.
constexpr int kRecords = 150;

struct Row {
    int32_t record;
    int32_t type;
    float value;
    std::string content;

    bool operator==(const Row&) const = default;
};

std::vector<Row> ScannedRows() {
    std::vector<Row> rows;
    const bool ok = ReadFieldsOfEveryRecord({"type", "VALUE", "content"},
                                            [&rows](int32_t record, const std::vector<TypedValue>& values) {
                                                rows.push_back({record, values[0].ToInt(), values[1].ToFloat(),
                                                                values[2].ToText()});
                                            });
    EXPECT_EQ(ok, LastDatabaseError() == 0);
    return rows;
}

// The same fields as ReadField gives them, record by record.
std::vector<Row> RowsFieldByField() {
    std::vector<Row> rows;
    int32_t record = 1;
    for (GoToFirstRecord(); !IsAfterLastRecord(); SkipRecords(), ++record) {
        rows.push_back({record, ReadFieldInt("type"), ReadFieldFloat("value"), ReadFieldText("content")});
    }
    return rows;
}

class RecordFieldScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateExamLibrary(path_, kPassword));
        ASSERT_TRUE(OpenDatabase(path_, kPassword));
        ASSERT_TRUE(testing::AppendPatternQuestions(1, 0, kRecords));
    }
    void TearDown() override {
        CloseAllDatabases();
        ProcessDatabaseList().set_file_system(DefaultFileSystem());
    }

    testing::ScratchFolder dir_;
    const std::string path_ = dir_ / "scan.edb";
};

TEST_F(RecordFieldScanTest, GivesEveryRecordAsReadFieldDoesAndLeavesTheCurrentRecord) {
    ASSERT_TRUE(GoToRecord(42));
    const std::vector<Row> scanned = ScannedRows();
    EXPECT_EQ(LastDatabaseError(), 0);
    EXPECT_EQ(GetRecordNumber(), 42);
    ASSERT_EQ(scanned.size(), size_t(kRecords));
    EXPECT_EQ(scanned, RowsFieldByField());
    // Nothing stays held: another open may take any record.
    for (int32_t k : {0, 70, 71, 149}) {
        EXPECT_FALSE(testing::ByteLockedElsewhere(path_, kExamLibraryDataStart + int64_t(k) * kExamLibraryRecordSize))
            << k;
    }
}

// Every read of a batch holds, seen from another open, the first byte of
// each record it reads, as a read of one record holds that record.
TEST_F(RecordFieldScanTest, EveryBatchIsReadWithItsRecordsHeld) {
    CloseAllDatabases();
    int batches = 0;
    testing::LockProbe probe([&batches](testing::LockProbe& p, const std::string& path,
                                        testing::LockProbe::Access access, int64_t offset, size_t n) {
        if (access != testing::LockProbe::Access::kRead || !path.ends_with(".edb") ||
            offset < kExamLibraryDataStart || n < size_t(kExamLibraryRecordSize)) {
            return;
        }
        ++batches;
        for (int64_t at = offset; at < offset + int64_t(n); at += kExamLibraryRecordSize) p.Expect(path, at);
    });
    ProcessDatabaseList().set_file_system(probe);
    ASSERT_TRUE(OpenDatabase(path_, kPassword));
    EXPECT_EQ(ScannedRows().size(), size_t(kRecords));
    EXPECT_EQ(batches, 3);
    EXPECT_GE(probe.bytes_checked, kRecords);
    EXPECT_EQ(probe.free_bytes, std::vector<std::string>{});
}

// A record this process holds already stays held after the scan, which
// then holds the other records one by one.
TEST_F(RecordFieldScanTest, RecordsHeldBeforeStayHeld) {
    TableDatabase& db = *ProcessDatabaseList().Current();
    ASSERT_EQ(db.LockRecord(80, true), 0);
    EXPECT_EQ(ScannedRows().size(), size_t(kRecords));
    EXPECT_TRUE(testing::ByteLockedElsewhere(path_, kExamLibraryDataStart + 80LL * kExamLibraryRecordSize));
    EXPECT_FALSE(testing::ByteLockedElsewhere(path_, kExamLibraryDataStart + 81LL * kExamLibraryRecordSize));
    ASSERT_EQ(db.LockRecord(80, false), 0);
}

TEST_F(RecordFieldScanTest, RefusesAnUnknownFieldAndNoDatabase) {
    int visits = 0;
    const auto count = [&visits](int32_t, const std::vector<TypedValue>&) { ++visits; };
    EXPECT_FALSE(ReadFieldsOfEveryRecord({"type", "nosuchfield"}, count));
    EXPECT_EQ(LastDatabaseError(), dberr::kNoSuchField);
    CloseAllDatabases();
    EXPECT_FALSE(ReadFieldsOfEveryRecord({"type"}, count));
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentDatabase);
    EXPECT_EQ(visits, 0);
}

TEST_F(RecordFieldScanTest, EmptyLibraryVisitsNothing) {
    CloseAllDatabases();
    const std::string empty = dir_ / "empty.edb";
    ASSERT_TRUE(CreateExamLibrary(empty, kPassword));
    ASSERT_TRUE(OpenDatabase(empty, kPassword));
    EXPECT_TRUE(ScannedRows().empty());
}

// A file that ends inside the second batch (another program cut it): the
// whole records before the cut are visited, then the scan reports it.
TEST_F(RecordFieldScanTest, ShortFileGivesItsWholeRecordsThenFails) {
    CloseAllDatabases();
    FaultyFileSystem faulty;
    ProcessDatabaseList().set_file_system(faulty);
    ASSERT_TRUE(OpenDatabase(path_, kPassword));
    // The count and the first batch read whole; the second batch comes
    // short by half a record.
    faulty.FailAfter(FaultyFileSystem::Op::kRead, 2, FileError::kHardwareIo, true, "scan.edb");
    std::vector<Row> rows = ScannedRows();
    EXPECT_EQ(LastDatabaseError(), dberr::kHardwareIo);
    EXPECT_EQ(rows.size(), 71u);
    faulty.Heal();
    faulty.ShortReads(size_t(kExamLibraryRecordSize) * 3 + kExamLibraryRecordSize / 2);
    rows = ScannedRows();
    faulty.Heal();
    EXPECT_EQ(LastDatabaseError(), dberr::kReadRecordFailed);
    EXPECT_EQ(rows.size(), 3u);
}

// A descriptor that points a field past the end of its record is refused
// as a single read refuses it, never read outside the record.
TEST_F(RecordFieldScanTest, FieldBeyondItsRecordIsRefused) {
    CloseAllDatabases();
    // The plain library's "value" descriptor (field 6) gets offset 2300.
    const std::string plain = dir_ / "plain.edb";
    ASSERT_TRUE(CreateExamLibrary(plain, ""));
    ASSERT_TRUE(OpenDatabase(plain, ""));
    ASSERT_TRUE(testing::AppendPatternQuestions(1, 0, 3));
    CloseAllDatabases();
    testing::PatchI32(plain, 116 + 5 * 72 + 24, 2300);
    ASSERT_TRUE(OpenDatabase(plain, ""));
    EXPECT_TRUE(ScannedRows().empty());
    EXPECT_EQ(LastDatabaseError(), dberr::kReadFieldFailed);
}

}  // namespace
}  // namespace store
