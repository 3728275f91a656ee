// What an append leaves on disk and which bytes it holds while it writes.
// The expected files are built here from the layout rules alone (header,
// record images, memo chains), enciphered through EncryptedFile, and
// compared with what the engine wrote byte for byte: however the engine
// groups its calls, the files must come out exactly so.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "lock_probe.h"
#include "store/byte_order.h"
#include "store/commands.h"
#include "store/database_error.h"
#include "store/database_names.h"
#include "store/encrypted_file.h"
#include "store/exam_library.h"
#include "store/fake_clock.h"
#include "store/record_commands.h"
#include "store/table_database.h"

namespace store {
namespace {

using testing::ByteLockedElsewhere;
using testing::ReadBytes;
using testing::ScratchFolder;

constexpr size_t kBlock = 512;
constexpr size_t kBlockData = 500;

struct Question {
    std::string number;
    std::string content;
    int32_t type;
    int32_t keycount;
    std::string key;
    float value;
    std::string title;
    std::string other1;
};

// Memo lengths at the block edges (0, 1, 499, 500, 501, two and more
// blocks), texts shorter than, as long as and longer than their field.
std::vector<Question> Questions() {
    return {
        {"202401010000_100001", "<P>" + std::string(2041, 'a') + "</P>", 1, 4, "A", 2.5f, gbk("单选"), ""},
        {"short", "", 2, 4, "ABD", 1.0f, "", gbk("解析")},
        {"202401010000_1000039999", std::string(1, 'x'), 3, 2, gbk("√"), 0.5f, std::string(260, 't'),
         std::string(499, 'y')},
        {"n4", std::string(500, 'c'), 5, 3, "a\tb\tc", 4.0f / 3.0f, "t", std::string(501, 'z')},
        {"n5", std::string(1200, 'd'), 7, 1, std::string(600, 'k'), 10.0f, "", std::string(1000, 'w')},
    };
}

void PutText(std::string& image, size_t offset, size_t field_size, const std::string& text) {
    std::memcpy(&image[offset], text.data(), std::min(text.size(), field_size));
}

void PutI32At(std::string& bytes, size_t offset, int32_t v) {
    StoreI32(reinterpret_cast<uint8_t*>(&bytes[offset]), v);
}

// Appends the chain of `value` at the end of the memo file image; its
// first block number, or 0 for an empty value.
int32_t AppendChain(std::string& edt, const std::string& value) {
    if (value.empty()) return 0;
    const auto first = static_cast<int32_t>(edt.size() / kBlock);
    const size_t pieces = (value.size() + kBlockData - 1) / kBlockData;
    for (size_t k = 0; k < pieces; ++k) {
        std::string block(kBlock, '\0');
        const auto number = static_cast<int32_t>(first + k);
        PutI32At(block, 0, k == 0 ? 0 : number - 1);
        PutI32At(block, 4, k + 1 < pieces ? number + 1 : 0);
        const std::string piece = value.substr(k * kBlockData, kBlockData);
        PutI32At(block, 8, static_cast<int32_t>(piece.size()));
        std::memcpy(&block[12], piece.data(), piece.size());
        edt += block;
    }
    PutI32At(edt, 16, static_cast<int32_t>(edt.size() / kBlock));  // block count
    return first;
}

struct Files {
    std::string edb;
    std::string edt;
};

// The plain bytes after appending `questions` to a library whose plain
// bytes were `created`: records at the end of the .edb, count and next
// serial raised, each chain taking the next blocks in field order.
Files ExpectedPlain(Files created, const std::vector<Question>& questions) {
    Files f = std::move(created);
    int32_t serial = 1;
    for (const Question& q : questions) {
        std::string image(size_t(kExamLibraryRecordSize), '\0');
        PutI32At(image, 0, serial++);
        PutText(image, 4, 19, q.number);
        PutI32At(image, 23, AppendChain(f.edt, q.content));
        PutI32At(image, 27, q.type);
        PutI32At(image, 31, q.keycount);
        PutText(image, 35, 500, q.key);
        StoreFloat(reinterpret_cast<uint8_t*>(&image[535]), q.value);
        PutText(image, 539, 250, q.title);
        PutI32At(image, 2289, AppendChain(f.edt, q.other1));
        f.edb += image;
    }
    PutI32At(f.edb, 16, static_cast<int32_t>(questions.size()));
    PutI32At(f.edb, 20, serial);
    return f;
}

// The bytes of a file as the engine reads them with `password`, or as
// written with it.
std::string Deciphered(const std::string& path, const std::string& password) {
    EncryptedFile file;
    EXPECT_EQ(file.Open(DefaultFileSystem(), path, FileAccess::kRead, ShareMode::kDenyNone,
                        OpenDisposition::kOpenExisting),
              0);
    file.SetPassword(password, format::kPlainPrefix);
    std::string bytes(ReadBytes(path).size(), '\0');
    size_t got = 0;
    EXPECT_EQ(file.ReadAt(0, bytes.data(), bytes.size(), &got), FileError::kNone);
    bytes.resize(got);
    return bytes;
}

std::string Enciphered(const std::string& scratch_path, const std::string& plain,
                       const std::string& password) {
    {
        EncryptedFile file;
        EXPECT_EQ(file.Open(DefaultFileSystem(), scratch_path, FileAccess::kReadWrite,
                            ShareMode::kDenyNone, OpenDisposition::kCreateAlways),
                  0);
        file.SetPassword(password, format::kPlainPrefix);
        EXPECT_EQ(file.WriteAt(0, plain.data(), plain.size()), FileError::kNone);
    }
    return ReadBytes(scratch_path);
}

enum class Way { kValuesInTheAppend, kEmptyAppendThenFieldWrites, kAllInOneCommand };

struct LayoutCase {
    const char* name;
    bool protected_library;
    Way way;
};

class AppendLayout : public ::testing::TestWithParam<LayoutCase> {};

std::vector<TypedValue> ValuesOf(const Question& q) {
    return {TypedValue(q.number), TypedValue(q.content), TypedValue(q.type),
            TypedValue(q.keycount), TypedValue(q.key), TypedValue(q.value),
            TypedValue(q.title), TypedValue(), TypedValue(), TypedValue(),
            TypedValue(q.other1)};
}

bool AppendQuestion(const Question& q, Way way) {
    if (way == Way::kValuesInTheAppend) return AppendRecord(ValuesOf(q));
    // The authoring program's export: an empty record, then eight fields.
    return AppendRecord() && WriteField("number", q.number) && WriteField("type", q.type) &&
           WriteField("keycount", q.keycount) && WriteField("key", q.key) &&
           WriteField("title", q.title) && WriteField("value", q.value) &&
           WriteField("content", q.content) && WriteField("other1", q.other1);
}

TEST_P(AppendLayout, FilesHoldExactlyTheBytesTheLayoutGives) {
    ScratchFolder dir;
    const std::string path = dir / "lib.edb";
    const std::string password = GetParam().protected_library ? gbk("考试密码") : "";
    ASSERT_TRUE(CreateExamLibrary(path, password));
    const std::string edt_path = MemoFileName(path);
    const Files created{Deciphered(path, password), Deciphered(edt_path, password)};
    ASSERT_EQ(created.edb.size(), size_t(kExamLibraryDataStart));
    ASSERT_EQ(created.edt.size(), kBlock);

    const std::vector<Question> questions = Questions();
    ASSERT_TRUE(OpenDatabase(path, password));
    if (GetParam().way == Way::kAllInOneCommand) {
        std::vector<std::vector<TypedValue>> records;
        for (const Question& q : questions) records.push_back(ValuesOf(q));
        ASSERT_EQ(AppendRecords(records), questions.size());
        EXPECT_EQ(LastDatabaseError(), 0);
        EXPECT_EQ(GetRecordNumber(), int32_t(questions.size()));
    } else {
        for (const Question& q : questions) ASSERT_TRUE(AppendQuestion(q, GetParam().way)) << q.number;
    }
    CloseAllDatabases();

    const Files plain = ExpectedPlain(created, questions);
    EXPECT_EQ(ReadBytes(path), Enciphered(dir / "expected.edb", plain.edb, password));
    EXPECT_EQ(ReadBytes(edt_path), Enciphered(dir / "expected.edt", plain.edt, password));
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, AppendLayout,
    ::testing::Values(LayoutCase{"ProtectedByValues", true, Way::kValuesInTheAppend},
                      LayoutCase{"ProtectedFieldByField", true, Way::kEmptyAppendThenFieldWrites},
                      LayoutCase{"PlainByValues", false, Way::kValuesInTheAppend},
                      LayoutCase{"PlainFieldByField", false, Way::kEmptyAppendThenFieldWrites},
                      LayoutCase{"ProtectedInOneCommand", true, Way::kAllInOneCommand},
                      LayoutCase{"PlainInOneCommand", false, Way::kAllInOneCommand}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A library whose memo file has free blocks in the middle and at its end
// (chains shortened and emptied), then one batch of records appended to
// one copy and the same records one by one to another: the files end byte
// for byte alike, with the free blocks taken in the same order.
TEST(AppendRecords, EndAsOneAppendPerRecordWouldWithFreeBlocksInTheMemoFile) {
    // Both libraries are made at one moment: their headers carry it.
    FakeClock clock;
    ScopedClock at_one_moment(clock);
    ScratchFolder dir;
    const std::string password = gbk("考试密码");
    std::vector<std::vector<TypedValue>> records;
    for (int i = 0; i < 150; ++i) {
        records.push_back({TypedValue("n" + std::to_string(i)), TypedValue(std::string(size_t(i * 37 % 1700), 'c')),
                           TypedValue(1 + i % 5), TypedValue(4), TypedValue("A"), TypedValue(2.5f),
                           TypedValue(std::string(size_t(i % 30), 't')), TypedValue(), TypedValue(),
                           TypedValue(), TypedValue(std::string(size_t(i * 53 % 900), 'y'))});
    }
    std::string files[2][2];
    for (int way = 0; way < 2; ++way) {
        const std::string path = dir / ("lib" + std::to_string(way) + ".edb");
        ASSERT_TRUE(CreateExamLibrary(path, password));
        ASSERT_TRUE(OpenDatabase(path, password));
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(AppendRecord({TypedValue("old"), TypedValue(std::string(1800, 'o'))}));
        ASSERT_TRUE(GoToRecord(2));
        ASSERT_TRUE(WriteField("content", std::string(300, 's')));
        ASSERT_TRUE(GoToRecord(4));
        ASSERT_TRUE(WriteField("content", std::string()));
        if (way == 0) {
            ASSERT_EQ(AppendRecords(records), records.size());
        } else {
            for (const auto& record : records) ASSERT_TRUE(AppendRecord(record));
        }
        CloseAllDatabases();
        files[way][0] = ReadBytes(path);
        files[way][1] = ReadBytes(MemoFileName(path));
    }
    EXPECT_TRUE(files[0][0] == files[1][0]);
    EXPECT_TRUE(files[0][1] == files[1][1]);
}

// Records are appended in turn until one cannot be: those before it stay,
// it and those behind it are not written, and its code is the command's.
TEST(AppendRecords, StopAtTheFirstRecordThatCannotBeAppended) {
    ScratchFolder dir;
    const std::string path = dir / "lib.edb";
    ASSERT_TRUE(CreateExamLibrary(path, ""));
    ASSERT_TRUE(OpenDatabase(path, ""));
    const std::vector<TypedValue> fits = {TypedValue("n"), TypedValue(std::string(700, 'c'))};
    const std::vector<TypedValue> unfit = {TypedValue(int32_t{7})};  // a number into the text field
    EXPECT_EQ(AppendRecords({fits, fits, unfit, fits}), 2u);
    EXPECT_EQ(LastDatabaseError(), dberr::kValueTypeMismatch);
    EXPECT_EQ(GetRecordNumber(), 2);

    // Another open holds the byte of what would be the fourth record.
    TableDatabase other;
    TableDatabase::OpenRequest request;
    request.full_path = path;
    ASSERT_EQ(other.Open(DefaultFileSystem(), request), 0);
    ASSERT_EQ(other.LockRecord(3, true), 0);
    EXPECT_EQ(AppendRecords({fits, fits, fits}), 1u);
    EXPECT_EQ(LastDatabaseError(), -13);
    EXPECT_FALSE(ByteLockedElsewhere(path, 16));
    ASSERT_EQ(other.LockRecord(3, false), 0);

    // More records than one batch holds; nothing stays held.
    const std::vector<std::vector<TypedValue>> many(kAppendBatchRecords * 2 + 5, fits);
    EXPECT_EQ(AppendRecords(many), many.size());
    EXPECT_EQ(LastDatabaseError(), 0);
    EXPECT_FALSE(ByteLockedElsewhere(path, 16));
    EXPECT_FALSE(ByteLockedElsewhere(MemoFileName(path), 0));
    GoToFirstRecord();
    int records = 0;
    for (; !IsAfterLastRecord(); SkipRecords()) {
        EXPECT_EQ(ReadFieldText("content"), std::string(700, 'c'));
        ++records;
    }
    EXPECT_EQ(records, int(3 + many.size()));
    CloseAllDatabases();
}

// Before every write to a database file: the count byte for the count, the
// record's first byte for a record (and the count byte as well for an
// appended image), the memo header byte for the memo header and for blocks
// (with each block's first byte).
void ExpectWriteLocks(testing::LockProbe& probe, const std::string& path, testing::LockProbe::Access access,
                      int64_t offset, size_t n) {
    if (access != testing::LockProbe::Access::kWrite) return;
    if (path.ends_with(".edb")) {
        if (offset == 16) return probe.Expect(path, 16);
        const int64_t in_data = offset - kExamLibraryDataStart;
        const int64_t record_start = offset - in_data % kExamLibraryRecordSize;
        probe.Expect(path, record_start);
        // A whole image is an append, which holds the count until the end.
        if (record_start == offset) probe.Expect(path, 16);
    } else {
        probe.Expect(path, 0);
        if (offset == 0) return;
        for (int64_t b = offset; b < offset + int64_t(n); b += int64_t(kBlock)) probe.Expect(path, b);
    }
}

TEST(AppendLocks, EveryWriteHoldsItsBytesAndNothingStaysHeldAfterwards) {
    ScratchFolder dir;
    const std::string path = dir / "lib.edb";
    ASSERT_TRUE(CreateExamLibrary(path, gbk("考试密码")));
    testing::LockProbe probe(ExpectWriteLocks);
    TableDatabase db;
    TableDatabase::OpenRequest request;
    request.full_path = path;
    request.password = gbk("考试密码");
    ASSERT_EQ(db.Open(probe, request), 0);

    // A memo of three blocks into a new record, then one of two blocks over
    // it (the third goes to the free list and off the end of the file),
    // then a record whose memo takes blocks again.
    ASSERT_EQ(db.AppendRecord({{1, std::string(1200, 'a')}, {0, "n1"}}), 0);
    ASSERT_EQ(db.WriteRecord(0, {{1, std::string(700, 'b')}}), 0);
    ASSERT_EQ(db.AppendRecord({{1, std::string(600, 'c')}, {10, std::string(40, 'd')}}), 0);
    // Records of one batch, their chains in one memo write.
    const std::vector<std::vector<FieldWrite>> batch = {
        {{1, std::string(900, 'e')}, {10, std::string(30, 'f')}}, {{0, "n4"}}, {{1, std::string(10, 'g')}}};
    ASSERT_EQ(db.AppendRecords(batch), 0);
    EXPECT_GT(probe.bytes_checked, 16);
    EXPECT_EQ(probe.free_bytes, std::vector<std::string>{});

    const std::string edt_path = MemoFileName(path);
    for (int64_t record = 0; record < 5; ++record) {
        EXPECT_FALSE(ByteLockedElsewhere(path, int64_t(kExamLibraryDataStart) + record * kExamLibraryRecordSize))
            << record;
    }
    EXPECT_FALSE(ByteLockedElsewhere(path, 16));
    for (int64_t block = 0; block < 8; ++block) {
        EXPECT_FALSE(ByteLockedElsewhere(edt_path, block * int64_t(kBlock))) << block;
    }
}

// While this process holds a record for reading, another open's append of
// that record cannot take it; the count byte is free again afterwards.
TEST(AppendLocks, AnotherOpenerStillMeetsTheLocks) {
    ScratchFolder dir;
    const std::string path = dir / "lib.edb";
    ASSERT_TRUE(CreateExamLibrary(path, ""));
    TableDatabase first, second;
    TableDatabase::OpenRequest request;
    request.full_path = path;
    ASSERT_EQ(first.Open(DefaultFileSystem(), request), 0);
    ASSERT_EQ(second.Open(DefaultFileSystem(), request), 0);
    ASSERT_EQ(first.AppendRecord({{0, "n1"}}), 0);
    ASSERT_EQ(first.LockRecord(1, true), 0);
    EXPECT_EQ(second.AppendRecord({{0, "n2"}}), -13);
    EXPECT_FALSE(ByteLockedElsewhere(path, 16));
    ASSERT_EQ(first.LockRecord(1, false), 0);
    EXPECT_EQ(second.AppendRecord({{0, "n2"}}), 0);
    ASSERT_EQ(first.LockByte(16, true), 0);
    EXPECT_EQ(second.AppendRecord({{0, "n3"}}), -13);
    ASSERT_EQ(first.LockByte(16, false), 0);
}

}  // namespace
}  // namespace store
