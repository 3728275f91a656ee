/*
 * Tests the table engine: opening a .edb record file with its .EDT memo file, header and memo
 * checks, moving between records, field reads, appends, writes and byte-range locks. Nearly every
 * test builds a fresh library in a ScratchFolder with MakeTable and opens it through OpenTable. It
 * then patches or cuts bytes on disk and checks the negative code that comes back. ExpectCode and
 * ExerciseDamaged drive the engine over damaged copies and require only that each result stays in
 * 0..-80. The lock tests use ByteLockedElsewhere to see from outside which bytes of the file are
 * held.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "database_fixture.h"
#include "store/byte_order.h"
#include "store/database_error.h"
#include "store/faulty_file_system.h"
#include "store/file_locking.h"
#include "store/table_database.h"

namespace store {
namespace {

using testing::I32At;
using testing::PatchI32;
using testing::ByteLockedElsewhere;
using testing::ReadBytes;
using testing::ScratchFolder;

// The fields of these tests: an integer "n" at 4, a text "name" (19) at 8,
// a memo "memo" at 27; record size 31, data start 116 + 3 * 72 = 332.
std::vector<FieldInf> SmallFields() { return {{"n", 3, 0}, {"name", 10, 19}, {"memo", 12, 0}}; }
constexpr int kDataStart = 332;
// Each record starts with its 4-byte serial, followed by n (4 bytes), name (19 bytes) and memo (4
// bytes): 4 + 4 + 19 + 4 = 31.
constexpr int kRecordSize = 31;

// Encodes v as the 4-byte integer image that AppendRecord and WriteRecord take for field n, and
// that ReadFieldValueAt returns for it.
std::string IntBytes(int32_t v) {
    std::string s(4, '\0');
    StoreI32(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
}

// Defaults are a read-write open with kDenyNone sharing on the real file system. A
// FaultyFileSystem can be passed in to inject failures.
int32_t OpenTable(TableDatabase& db, const std::string& path, bool read_only = false,
                  ShareMode share = ShareMode::kDenyNone, FileSystem& fs = DefaultFileSystem()) {
    TableDatabase::OpenRequest request;
    request.full_path = path;
    request.read_only = read_only;
    request.share = share;
    return db.Open(fs, request);
}

// A library of `records` records whose "n" is 10, 20, 30, ...
std::string MakeTable(const ScratchFolder& dir, int records, const std::vector<FieldInf>& fields = SmallFields()) {
    // The memo file t.EDT is created beside t.edb whenever the fields include a memo.
    const std::string path = dir / "t.edb";
    EXPECT_EQ(CreateDatabaseFiles(path, fields), 0);
    TableDatabase db;
    EXPECT_EQ(OpenTable(db, path), 0);
    // Each pair is {field index, bytes}; fields not listed are left zero. EXPECT is used rather
    // than ASSERT because this helper returns a value.
    for (int k = 0; k < records; ++k) EXPECT_EQ(db.AppendRecord({{0, IntBytes(10 * (k + 1))}}), 0);
    return path;
}

TEST(TableDatabaseOpen, CutsAPartialRecordOnlyWithWriteAccess) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 3);
    // Appends 15 bytes (31 / 2), leaving a torn fourth record after three whole ones.
    testing::WriteBytes(path, ReadBytes(path) + std::string(kRecordSize / 2, 'x'));
    const int64_t torn = testing::FileLength(path);
    {
        TableDatabase db;
        ASSERT_EQ(OpenTable(db, path, /*read_only=*/true), 0);
        // A read-only open must leave the torn tail in place.
        EXPECT_EQ(testing::FileLength(path), torn);
    }
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path), 0);
    // A writable open cuts the file back to 332 + 3 * 31 = 425 bytes.
    EXPECT_EQ(testing::FileLength(path), kDataStart + 3 * kRecordSize);
    int32_t count, serial;
    ASSERT_EQ(db.ReadRecordCount(&count, &serial), 0);
    EXPECT_EQ(count, 3);
    // Records 1..3 got serials 1..3, so the next serial stored in the header is 4.
    EXPECT_EQ(serial, 4);
}

TEST(TableDatabaseOpen, CountBeyondTheFileIsRepairedOnlyWithWriteAccess) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 4);
    // Offset 16 of the header holds the record count. The file holds 4 records, so a count of 5
    // claims one record that does not exist.
    PatchI32(path, 16, 5);
    {
        TableDatabase db;
        // Without write access the count cannot be repaired, so the open fails with -48.
        EXPECT_EQ(OpenTable(db, path, /*read_only=*/true), -48);
    }
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path), 0);
    // A writable open writes the real count back in place of 5.
    EXPECT_EQ(I32At(ReadBytes(path), 16), 4);
    EXPECT_EQ(I32At(ReadBytes(path), 20), 5);  // the serial is left alone
}

TEST(TableDatabaseOpen, DamagedFilesGiveTheirCodes) {
    struct Case {
        const char* what;
        size_t offset;  // int32 written at offset of the .edb, or truncation when value < 0 ...
        int32_t value;
        int32_t code;
    } patches[] = {
        {"magic", 0, 0x58585858, -22},
        {"version too new", 4, 0x10001, -23},
        {"older version than its .EDT", 4, 0xFFFF, -36},
        {"record size 0", 24, 0, -22},
        {"record shorter than its serial", 24, 3, -22},
        {"negative record count", 16, -1, -22},
        {"next serial 0", 20, 0, -22},
        {"no fields", 112, 0, -22},
        {"more fields than the file holds", 112, 1000000, -22},
        {"field type 13", 116 + 20, 13, -22},
        {"negative field offset", 116 + 24, -1, -22},
        {"text length 0", 116 + 72 + 28, 0, -22},
    };
    // Each patch is applied to its own fresh one-record library, so the cases cannot affect one
    // another. Field descriptors start at 116 and are 72 bytes long; 116 + 72 is the second one
    // ("name"), whose text length sits 28 bytes in.
    for (const Case& c : patches) {
        ScratchFolder dir;
        const std::string path = MakeTable(dir, 1);
        // The 0xFFFF version case gives -36 rather than opening, because only the .edb is patched
        // and the .EDT keeps its own version.
        PatchI32(path, c.offset, c.value);
        TableDatabase db;
        EXPECT_EQ(OpenTable(db, path), c.code) << c.what;
    }
    {
        ScratchFolder dir;
        const std::string path = MakeTable(dir, 1);
        std::string bytes = ReadBytes(path);
        bytes.replace(116, 17, std::string(17, 'A'));  // a name without its NUL
        testing::WriteBytes(path, bytes);
        TableDatabase db;
        EXPECT_EQ(OpenTable(db, path), -22);
    }
    {
        // Any version up to 0x10000 opens, when both files carry it.
        ScratchFolder dir;
        const std::string path = MakeTable(dir, 1);
        PatchI32(path, 4, 0xFFFF);
        PatchI32(dir / "t.EDT", 4, 0xFFFF);
        TableDatabase db;
        EXPECT_EQ(OpenTable(db, path), 0);
    }
    // Each length cuts into the fixed header or the field descriptors: 112 and 115 leave the
    // 4-byte field count at 112 incomplete, and 200 ends inside the first descriptor.
    for (size_t length : {0, 50, 111, 112, 115, 200}) {
        ScratchFolder dir;
        const std::string path = MakeTable(dir, 1);
        testing::WriteBytes(path, ReadBytes(path).substr(0, length));
        TableDatabase db;
        EXPECT_EQ(OpenTable(db, path), -22) << length;
    }
    ScratchFolder dir;
    TableDatabase db;
    // A missing file gives -3, which is separate from the -22 given for damaged content.
    EXPECT_EQ(OpenTable(db, dir / "missing.edb"), -3);
}

// Header fields of the .EDT checked here: magic at 0, version at 4, block count at 16, free count
// at 20 and first free block at 24.
TEST(TableDatabaseOpen, MemoFileIsChecked) {
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
        bool read_only;
        int32_t code;
    } cases[] = {
        {"magic", 0, 0x41414141, false, -35},
        {"version unlike the .edb", 4, 0x20000, false, -36},
        {"block count 0", 16, 0, false, -35},
        {"free count beyond blocks", 20, 1, false, -35},
        {"first free beyond blocks", 24, 7, false, -35},
        {"block count beyond the file, read-only", 16, 5, true, -37},
        {"block count beyond the file", 16, 5, false, 0},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        const std::string path = MakeTable(dir, 1);
        PatchI32(dir / "t.EDT", c.offset, c.value);
        TableDatabase db;
        EXPECT_EQ(OpenTable(db, path, c.read_only), c.code) << c.what;
        // A successful open with the block count at 5 means it was repaired: a one-record library
        // with no memo text holds one block.
        if (c.code == 0) {
            EXPECT_EQ(I32At(ReadBytes(dir / "t.EDT"), 16), 1) << c.what;
        }
    }
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 1);
    // Any memo field makes the .EDT required, so opening without it fails with -35.
    std::filesystem::remove(dir / "t.EDT");
    TableDatabase db;
    EXPECT_EQ(OpenTable(db, path), -35);
}

TEST(TableDatabaseOpen, WithoutMemoFieldsTheEdbIsEnough) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 1, {{"n", 3, 0}});
    EXPECT_FALSE(std::filesystem::exists(dir / "t.EDT"));
    TableDatabase db;
    EXPECT_EQ(OpenTable(db, path), 0);
    // With no memo fields there is no memo file object.
    EXPECT_EQ(db.memo_file(), nullptr);
}

TEST(TableDatabaseOpen, FindsTheMemoFileInAnyCase) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 1);
    // The lowercase name must still be found next to t.edb.
    std::filesystem::rename(dir / "t.EDT", dir / "t.edt");
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path), 0);
    EXPECT_NE(db.memo_file(), nullptr);
}

TEST(TableDatabaseOpen, PasswordOnAPlainLibraryAndBadAlias) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 0);
    TableDatabase db;
    TableDatabase::OpenRequest request;
    request.full_path = path;
    request.password = "secret";
    // A password on a library without one is refused with -78. The same object is then opened
    // again, so a failed Open leaves it reusable.
    EXPECT_EQ(db.Open(DefaultFileSystem(), request), -78);
    request.password.clear();
    request.alias = "9lives";
    // The alias "9lives" is rejected with -24, while "lib" is accepted and kept.
    EXPECT_EQ(db.Open(DefaultFileSystem(), request), -24);
    request.alias = "lib";
    EXPECT_EQ(db.Open(DefaultFileSystem(), request), 0);
    EXPECT_EQ(db.alias(), "lib");
    // file_title is the file name without its folder and extension.
    EXPECT_EQ(db.file_title(), "t");
}

TEST(TableDatabaseNavigation, EmptyDatabase) {
    ScratchFolder dir;
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, MakeTable(dir, 0)), 0);
    // With no records, position 0 is both after the last record and before the first.
    EXPECT_EQ(db.current_record(), 0);
    bool flag = false;
    EXPECT_EQ(db.IsAfterLast(&flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(db.IsBeforeFirst(&flag), 0);
    EXPECT_TRUE(flag);
    // Skip fails only when already at the end it moves toward: -26 going forward, -25 going back.
    // Skip(0) is always 0.
    EXPECT_EQ(db.Skip(1), -26);
    EXPECT_EQ(db.Skip(-1), -25);
    EXPECT_EQ(db.Skip(0), 0);
    std::string bytes;
    EXPECT_EQ(db.ReadFieldValueAt(0, &bytes), -10);  // no record at position 0
    // Field 7 is out of range for 3 fields and gives -61. This check is separate from the -10
    // given when there is no record.
    EXPECT_EQ(db.ReadFieldValueAt(7, &bytes), -61);
}

TEST(TableDatabaseFields, AFieldCutByTheFileEndTellsShortFromBeyond) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 3);
    // Half a fourth record: "n" (bytes 4..7) is whole, "name" (8..26) is not.
    testing::WriteBytes(path, ReadBytes(path) + std::string(kRecordSize / 2, 'x'));
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path, /*read_only=*/true), 0);
    db.set_current_record(3);
    std::string bytes;
    EXPECT_EQ(db.ReadFieldValueAt(0, &bytes), 0);
    EXPECT_EQ(bytes, "xxxx");
    // -46 means the field starts inside the file but is cut short. Record 4, which lies wholly
    // beyond the file, gives -10 instead.
    EXPECT_EQ(db.ReadFieldValueAt(1, &bytes), -46);
    db.set_current_record(4);
    EXPECT_EQ(db.ReadFieldValueAt(0, &bytes), -10);
    EXPECT_EQ(db.WriteRecord(4, {{0, IntBytes(1)}}), -60);
    // The failed write must not leave a lock behind on the first byte of record 3.
    EXPECT_FALSE(ByteLockedElsewhere(path, kDataStart + 3 * kRecordSize));
}

TEST(TableDatabaseNavigation, BothEndsOfThreeRecords) {
    ScratchFolder dir;
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, MakeTable(dir, 3)), 0);
    // Positions are 0-based, and position 3 equals the count, so it means after the last record.
    db.set_current_record(2);
    bool after = true;
    EXPECT_EQ(db.IsAfterLast(&after), 0);
    EXPECT_FALSE(after);
    EXPECT_EQ(db.Skip(1), 0);
    EXPECT_EQ(db.current_record(), 3);
    EXPECT_EQ(db.IsAfterLast(&after), 0);
    EXPECT_TRUE(after);
    EXPECT_EQ(db.Skip(1), -26);
    db.set_current_record(1);
    // A skip past an end clamps to -1 (before first) or to count (after last) and still returns 0.
    // Only a skip that starts at that end fails.
    EXPECT_EQ(db.Skip(-10), 0);
    EXPECT_EQ(db.current_record(), -1);
    EXPECT_EQ(db.Skip(-1), -25);
    std::string bytes;
    // Position -1 has no record, so reading gives -60 rather than -10.
    EXPECT_EQ(db.ReadFieldValueAt(0, &bytes), -60);
    EXPECT_EQ(db.Skip(2), 0);
    EXPECT_EQ(db.ReadFieldValueAt(0, &bytes), 0);
    // From -1, Skip(2) lands on record 1, whose n is 20.
    EXPECT_EQ(I32At(bytes, 0), 20);
    EXPECT_EQ(db.Skip(100), 0);
    EXPECT_EQ(db.current_record(), 3);
}

TEST(TableDatabaseFields, ConversionsOnRead) {
    ScratchFolder dir;
    const std::string path = dir / "t.edb";
    // In these records the ok field is at 4 (1 byte), when at 5 (8 bytes) and name at 13 (19
    // bytes), after the 4-byte serial.
    ASSERT_EQ(CreateDatabaseFiles(path, {{"ok", 7, 0}, {"when", 8, 0}, {"name", 10, 19}}), 0);
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path), 0);
    std::string when(8, '\0');
    StoreDouble(reinterpret_cast<uint8_t*>(when.data()), 3000000.0);
    ASSERT_EQ(db.AppendRecord({{0, std::string(1, '\2')}, {1, when}, {2, std::string(19, 'a')}}), 0);
    std::string bytes;
    ASSERT_EQ(db.ReadFieldValueAt(0, &bytes), 0);
    // A stored byte 2 in the type-7 field reads back as 1.
    EXPECT_EQ(bytes, std::string(1, '\1'));
    ASSERT_EQ(db.ReadFieldValueAt(1, &bytes), 0);
    // A stored 3000000.0 in the type-8 field reads back as 2958465.0.
    EXPECT_EQ(LoadDouble(reinterpret_cast<const uint8_t*>(bytes.data())), 2958465.0);
    ASSERT_EQ(db.ReadFieldValueAt(2, &bytes), 0);
    EXPECT_EQ(bytes, std::string(19, 'a'));  // a full field, no NUL in the record

    // A shorter text over a longer one: the old bytes behind the NUL stay
    // in the record and are never read.
    ASSERT_EQ(db.WriteRecord(0, {{2, std::string("xy\0", 3)}}), 0);
    ASSERT_EQ(db.ReadFieldValueAt(2, &bytes), 0);
    EXPECT_EQ(bytes, "xy");
    const std::string record = ReadBytes(path).substr(size_t(db.data_start()), size_t(db.record_size()));
    // Bytes 13..31 of the record hold "xy", the NUL and the 16 old 'a' bytes left from the earlier
    // value.
    EXPECT_EQ(record.substr(13, 19), std::string("xy\0", 3) + std::string(16, 'a'));
}

TEST(TableDatabaseFields, RecordUnderTestIsReadFromMemory) {
    ScratchFolder dir;
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, MakeTable(dir, 1)), 0);
    std::vector<uint8_t> image(kRecordSize, 0);
    StoreI32(&image[4], 77);
    // The image must be 31 bytes with n at offset 4. Once set, it is read in place of the file,
    // even at position -1.
    db.set_current_record(-1);  // no record: the file is not asked
    db.SetRecordUnderTest(image.data());
    std::string bytes;
    ASSERT_EQ(db.ReadFieldValueAt(0, &bytes), 0);
    EXPECT_EQ(I32At(bytes, 0), 77);
    db.SetRecordUnderTest(nullptr);
    // Clearing the image makes reads go back to the file, where -1 has no record.
    EXPECT_EQ(db.ReadFieldValueAt(0, &bytes), -60);
}

TEST(TableDatabaseRecords, AppendCountsAndSerials) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 2);
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path), 0);
    // An empty value list still appends a record, and the current position moves to the new
    // record's index 2.
    ASSERT_EQ(db.AppendRecord({}), 0);
    EXPECT_EQ(db.current_record(), 2);
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(I32At(bytes, 16), 3);
    EXPECT_EQ(I32At(bytes, 20), 4);
    // The serial comes from the header's next serial (3), which then moves to 4. All 27 bytes
    // after the serial are zero.
    EXPECT_EQ(I32At(bytes, kDataStart + 2 * kRecordSize), 3);  // serial
    EXPECT_EQ(bytes.substr(kDataStart + 2 * kRecordSize + 4), std::string(kRecordSize - 4, '\0'));
}

TEST(TableDatabaseRecords, AppendIsNotPartOfTheDatabaseUntilTheCountIsWritten) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 1);
    FaultyFileSystem fs;
    {
        TableDatabase db;
        ASSERT_EQ(OpenTable(db, path, false, ShareMode::kDenyNone, fs), 0);
        // The first write is the record image, the second the count.
        fs.FailAfter(FaultyFileSystem::Op::kWrite, 1, FileError::kDiskFull);
        EXPECT_EQ(db.AppendRecord({{0, IntBytes(99)}}), -14);
        // Because the count was never written, the position, the count and the next serial all
        // stay as they were.
        EXPECT_EQ(db.current_record(), 0);
        int32_t count, serial;
        ASSERT_EQ(db.ReadRecordCount(&count, &serial), 0);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(serial, 2);
    }
    // The record image was written and stays in the file after the object closes.
    EXPECT_EQ(testing::FileLength(path), kDataStart + 2 * kRecordSize);
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path), 0);  // and the stray image is cut off
    EXPECT_EQ(testing::FileLength(path), kDataStart + kRecordSize);
}

TEST(TableDatabaseRecords, WriteKeepsTheSerialAndNeedsTheRecord) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 2);
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path), 0);
    ASSERT_EQ(db.WriteRecord(1, {{0, IntBytes(5)}}), 0);
    const std::string bytes = ReadBytes(path);
    // WriteRecord keeps the serial 2 already in record 1 and replaces only n.
    EXPECT_EQ(I32At(bytes, kDataStart + kRecordSize), 2);
    EXPECT_EQ(I32At(bytes, kDataStart + kRecordSize + 4), 5);
    // Index 2 equals the count, and -1 is before the first record, so both give -60.
    EXPECT_EQ(db.WriteRecord(2, {{0, IntBytes(5)}}), -60);
    EXPECT_EQ(db.WriteRecord(-1, {{0, IntBytes(5)}}), -60);
}

TEST(TableDatabaseLocks, ByteLocksAreCounted) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 1);
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path), 0);
    // Locks on one byte are counted, so two locks need two unlocks before the byte is free.
    EXPECT_EQ(db.LockByte(16, true), 0);
    EXPECT_EQ(db.LockByte(16, true), 0);
    EXPECT_EQ(db.LockByte(16, false), 0);
    EXPECT_TRUE(ByteLockedElsewhere(path, 16));
    EXPECT_EQ(db.LockByte(16, false), 0);
    EXPECT_FALSE(ByteLockedElsewhere(path, 16));
    // An unlock with nothing held gives -29. Locking record -1 gives -28.
    EXPECT_EQ(db.LockByte(16, false), -29);
    EXPECT_EQ(db.LockRecord(-1, true), -28);
    EXPECT_EQ(db.LockRecord(-1, false), -29);
}

TEST(TableDatabaseLocks, WholeFileAndSingleBytesTogether) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 1);
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path), 0);
    ASSERT_EQ(db.LockByte(16, true), 0);
    // Byte -1 stands for the whole file, and byte 16 is already held inside it.
    ASSERT_EQ(db.LockByte(-1, true), 0);
    EXPECT_TRUE(ByteLockedElsewhere(path, 5000));
    ASSERT_EQ(db.LockByte(-1, false), 0);
    EXPECT_FALSE(ByteLockedElsewhere(path, 5000));
    // Releasing the whole file takes byte 16 again, because its count is still 1.
    EXPECT_TRUE(ByteLockedElsewhere(path, 16));  // taken back after the whole file
    ASSERT_EQ(db.LockByte(16, false), 0);
    EXPECT_FALSE(ByteLockedElsewhere(path, 16));
}

TEST(TableDatabaseLocks, LockAllLeavesHeldBytesToTheirOwners) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 1);
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, path), 0);
    ASSERT_EQ(db.LockByte(16, true), 0);
    // LockAll nests. Each call raises lock_all_depth, and the range covers offsets 0 through
    // 0x7FFFFFFE.
    ASSERT_EQ(db.LockAll(), 0);
    ASSERT_EQ(db.LockAll(), 0);
    EXPECT_EQ(db.lock_all_depth(), 2);
    EXPECT_TRUE(ByteLockedElsewhere(path, 0));
    EXPECT_TRUE(ByteLockedElsewhere(path, 0x7FFFFFFE));
    EXPECT_EQ(db.LockByte(400, true), 0);  // nothing to do at depth > 0
    // Only the last UnlockAll frees the file. Byte 400, requested while the depth was above 0, is
    // never locked. Byte 16, held before LockAll, is kept.
    EXPECT_EQ(db.UnlockAll(), 0);
    EXPECT_TRUE(ByteLockedElsewhere(path, 0));
    EXPECT_EQ(db.UnlockAll(), 0);
    EXPECT_FALSE(ByteLockedElsewhere(path, 0));
    EXPECT_FALSE(ByteLockedElsewhere(path, 400));
    EXPECT_TRUE(ByteLockedElsewhere(path, 16));
}

TEST(TableDatabaseLocks, ExclusiveSharingTakesNoEdbLocks) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 2);
    TableDatabase db;
    // With kExclusive sharing, every lock call returns 0 without taking a file lock.
    ASSERT_EQ(OpenTable(db, path, false, ShareMode::kExclusive), 0);
    EXPECT_EQ(db.LockByte(16, true), 0);
    EXPECT_FALSE(ByteLockedElsewhere(path, 16));
    EXPECT_EQ(db.LockAll(), 0);
    EXPECT_FALSE(ByteLockedElsewhere(path, 0));
    EXPECT_EQ(db.UnlockAll(), 0);
    EXPECT_EQ(db.AppendRecord({}), 0);
    // Other opens are kept out by the sharing instead.
    TableDatabase other;
    // Even a read-only second open is refused with -12.
    EXPECT_EQ(OpenTable(other, path, true), -12);
}

TEST(TableDatabaseLocks, TwoOpensOfOneFileConflict) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 2);
    TableDatabase a, b;
    ASSERT_EQ(OpenTable(a, path), 0);
    ASSERT_EQ(OpenTable(b, path), 0);
    ASSERT_EQ(a.LockRecord(1, true), 0);
    // A record locked by another open gives -13 for both LockRecord and WriteRecord. Other records
    // can still be written.
    EXPECT_EQ(b.LockRecord(1, true), -13);
    EXPECT_EQ(b.WriteRecord(1, {{0, IntBytes(1)}}), -13);
    EXPECT_EQ(b.WriteRecord(0, {{0, IntBytes(1)}}), 0);
    ASSERT_EQ(a.LockRecord(1, false), 0);
    EXPECT_EQ(b.WriteRecord(1, {{0, IntBytes(1)}}), 0);
    // A whole-file lock keeps the other open from opening at all.
    ASSERT_EQ(a.LockAll(), 0);
    TableDatabase c;
    // A whole-file lock held by one object makes Open on another object fail with -13.
    EXPECT_EQ(OpenTable(c, path), -13);
    ASSERT_EQ(a.UnlockAll(), 0);
    EXPECT_EQ(OpenTable(c, path), 0);
}

TEST(TableDatabaseLocks, CountingWaitsForTheCountByteThenGivesUp) {
    ScratchFolder dir;
    const std::string path = MakeTable(dir, 1);
    TableDatabase a, b;
    ASSERT_EQ(OpenTable(a, path), 0);
    ASSERT_EQ(OpenTable(b, path), 0);
    ASSERT_EQ(a.LockByte(16, true), 0);
    // Counting waits up to 2000 ms for byte 16 even with LockRetryTime 0.
    int32_t count, serial;
    // ReadRecordCount needs byte 16, which a holds, so b gives up with -13.
    EXPECT_EQ(b.ReadRecordCount(&count, &serial), -13);
    // The retry time stays 0, so the wait above does not come from that setting.
    EXPECT_EQ(LockRetryTime(), 0);
}

// Every engine result is a code of the table, whatever the files hold.
void ExpectCode(int32_t code, const std::string& what) {
    EXPECT_TRUE(code <= 0 && code >= -80) << what << ": " << code;
}

void ExerciseDamaged(const std::string& path, const std::string& what) {
    TableDatabase db;
    // Opening may fail on a damaged file; then only the code is checked.
    const int32_t opened = OpenTable(db, path);
    ExpectCode(opened, what);
    if (opened != 0) return;
    int32_t count = 0, serial = 0;
    ExpectCode(db.ReadRecordCount(&count, &serial), what);
    // A damaged count can be huge, so the sweep stops at record 5. It also starts at -1 to cover
    // the before-first position. If counting fails, count stays 0.
    for (int32_t record = -1; record <= std::min(count, 5); ++record) {
        db.set_current_record(record);
        for (int32_t field = 0; field < db.field_count(); ++field) {
            std::string bytes;
            ExpectCode(db.ReadFieldValueAt(field, &bytes), what);
        }
    }
    // Field 2 is the memo. Memos of 700 and 1100 bytes make the engine walk and extend the chain
    // of blocks in the .EDT.
    ExpectCode(db.WriteRecord(0, {{2, std::string(700, 'w')}}), what);
    ExpectCode(db.AppendRecord({{0, IntBytes(4)}, {2, std::string(1100, 'z')}}), what);
    ExpectCode(db.Skip(-3), what);
}

TEST(TableDatabaseDamage, DamagedFilesGiveCodesAndNeverCrash) {
    ScratchFolder dir;
    const std::string path = dir / "t.edb";
    const std::string memo_path = dir / "t.EDT";
    ASSERT_EQ(CreateDatabaseFiles(path, SmallFields()), 0);
    {
        TableDatabase db;
        ASSERT_EQ(OpenTable(db, path), 0);
        for (int k = 0; k < 3; ++k) {
            // The memos are 300, 700 and 1100 bytes long, so they span one block or several.
            ASSERT_EQ(db.AppendRecord({{0, IntBytes(k)}, {1, "abc"}, {2, std::string(300 + 400 * size_t(k), 'm')}}), 0);
        }
        // An empty memo on record 0 frees its block, so the free list in the .EDT is not empty.
        ASSERT_EQ(db.WriteRecord(0, {{2, ""}}), 0);  // leaves a free block behind
    }
    const std::string edb = ReadBytes(path);
    const std::string edt = ReadBytes(memo_path);
    auto restore = [&] {
        testing::WriteBytes(path, edb);
        testing::WriteBytes(memo_path, edt);
    };
    // Flips every fourth byte of the .edb with 0xA5, one byte per pass, each on a restored copy of
    // both files.
    for (size_t at = 0; at < edb.size(); at += 4) {
        restore();
        std::string damaged = edb;
        damaged[at] = char(damaged[at] ^ 0xA5);
        testing::WriteBytes(path, damaged);
        ExerciseDamaged(path, "edb byte " + std::to_string(at));
    }
    // The header and every block's links and length; data bytes are not
    // interpreted.
    for (size_t at = 0; at < edt.size(); ++at) {
        // .EDT blocks are 512 bytes. In the first block the 32 header bytes are damaged, and in
        // the others the first 12.
        const size_t link_bytes = at < 512 ? 32 : 12;
        if (at % 512 >= link_bytes) continue;
        restore();
        std::string damaged = edt;
        damaged[at] = char(damaged[at] ^ (at % 2 ? 0x03 : 0xA5));  // near and far links
        testing::WriteBytes(memo_path, damaged);
        ExerciseDamaged(path, "EDT byte " + std::to_string(at));
    }
    // Cuts the .EDT at every 97th length, starting from an empty file.
    for (size_t length = 0; length < edt.size(); length += 97) {
        restore();
        testing::WriteBytes(memo_path, edt.substr(0, length));
        ExerciseDamaged(path, "EDT cut at " + std::to_string(length));
    }
    // Cuts the .edb in steps of 11 bytes, starting at 300.
    for (size_t length = 300; length < edb.size(); length += 11) {
        restore();
        testing::WriteBytes(path, edb.substr(0, length));
        ExerciseDamaged(path, "edb cut at " + std::to_string(length));
    }
}

TEST(TableDatabaseNavigation, GoToRecordStaysInsideTheRecords) {
    ScratchFolder dir;
    TableDatabase db;
    ASSERT_EQ(OpenTable(db, MakeTable(dir, 3)), 0);
    // GoToRecord takes 1-based numbers. 0 and 1 both go to index 0, 8 clamps to the last index 2,
    // and -5 goes to index 0.
    for (auto [number, index] : {std::pair{0, 0}, {1, 0}, {2, 1}, {8, 2}, {-5, 0}}) {
        ASSERT_EQ(db.GoToRecord(number), 0);
        EXPECT_EQ(db.current_record(), index) << number;
    }
}

}  // namespace
}  // namespace store
