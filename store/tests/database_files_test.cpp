/*
 * Exercises library creation and its naming and error helpers. CreateDatabaseFiles writes an .EDB
 * made of a header, a field count and 72-byte descriptors, plus a one-block .EDT when a memo field
 * is present, and returns 0 or a negative code. The tests decode the written bytes, walk field
 * lists that fail each check in turn, and pin the file-name, name-rule, error-text and file-error
 * mappings.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "database_fixture.h"
#include "store/database_error.h"
#include "store/database_header.h"
#include "store/database_names.h"
#include "store/memo_format.h"

namespace store {
namespace {

using testing::ExamLibraryFields;
using testing::I32At;
using testing::ReadBytes;
using testing::ScratchFolder;

TEST(CreateDatabaseFiles, ExamLibraryHasDataStart1052AndRecordSize2301) {
    ScratchFolder dir;
    ASSERT_EQ(CreateDatabaseFiles(dir / "lib.edb", ExamLibraryFields()), 0);
    const std::string edb = ReadBytes(dir / "lib.edb");
    // 1052 is 116 + 13 × 72: a 28-byte header, 84 zero bytes, the count at offset 112 and the
    // descriptors from 116 on.
    ASSERT_EQ(edb.size(), 1052u);  // header, count and 13 descriptors; no record yet
    const auto header = DatabaseHeader::DecodeFrom(reinterpret_cast<const uint8_t*>(edb.data()));
    EXPECT_TRUE(header.IsPlain());
    EXPECT_EQ(header.version, 0x10000);
    EXPECT_EQ(header.record_count, 0);
    EXPECT_EQ(header.next_serial, 1);
    // The record size is the last offset plus that field's width: 2297 + 4 for the final memo
    // field gives 2301.
    EXPECT_EQ(header.record_size, 2301);
    EXPECT_EQ(edb.substr(28, 84), std::string(84, '\0'));
    EXPECT_EQ(I32At(edb, 112), 13);

    // Offsets start at 4 and grow by each field's width. Text takes its length, so the first field
    // runs 4 → 23. Memo, integer and type-5 fields take 4 bytes each, so key starts at 35 and ends
    // at 535.
    const int expected_offsets[] = {4, 23, 27, 31, 35, 535, 539, 789, 1289, 1789, 2289, 2293, 2297};
    for (int k = 0; k < 13; ++k) {
        const auto d = FieldDescriptor::DecodeFrom(reinterpret_cast<const uint8_t*>(edb.data()) + 116 + 72 * k);
        EXPECT_EQ(d.Name(), ExamLibraryFields()[size_t(k)].name);
        EXPECT_EQ(d.offset, expected_offsets[k]) << k;
        // Non-text fields carry no text length, whatever the definition said.
        EXPECT_EQ(d.text_length, d.type == 10 ? ExamLibraryFields()[size_t(k)].max_length : 0);
    }

    // The memo file gets the upper-case .EDT extension even though the database was named lib.edb.
    const std::string edt = ReadBytes(dir / "lib.EDT");
    ASSERT_EQ(edt.size(), 512u);
    const auto memo = MemoFileHeader::DecodeFrom(reinterpret_cast<const uint8_t*>(edt.data()));
    EXPECT_TRUE(memo.HasMagic());
    EXPECT_EQ(memo.version, 0x10000);
    // The memo header carries the same creation stamp as the database header.
    EXPECT_EQ(memo.created, header.created);
    EXPECT_EQ(memo.block_count, 1);
    EXPECT_EQ(memo.free_count, 0);
    EXPECT_EQ(memo.first_free, 0);
    EXPECT_EQ(edt.substr(28), std::string(484, '\0'));
}

// The code is the first check that fails: -16 when no field is left, -17 for a type outside 1..12,
// -18 for a bad or over-16-byte name, -19 for a text length outside 1..1024, and -20 for names
// that are equal ignoring case. An empty first name counts as no field, because an empty name ends
// the list.
TEST(CreateDatabaseFiles, ChecksTheFieldListInOrder) {
    const std::string name16(16, 'a');
    struct Case {
        const char* what;
        std::vector<FieldInf> fields;
        int32_t code;
    } cases[] = {
        {"no field", {}, -16},
        {"first name empty", {{"", 3, 0}, {"b", 3, 0}}, -16},
        {"16-byte name", {{name16, 3, 0}}, 0},
        {"17-byte name", {{name16 + "a", 3, 0}}, -18},
        {"starts with a digit", {{"1a", 3, 0}}, -18},
        {"full-width digit first", {{gbk("１a"), 3, 0}}, -18},
        {"Chinese name", {{gbk("题目"), 3, 0}}, 0},
        {"punctuation", {{"a-b", 3, 0}}, -18},
        {"type 0", {{"a", 0, 0}}, -17},
        {"type 13", {{"a", 13, 0}}, -17},
        {"text 1024", {{"a", 10, 1024}}, 0},
        {"text 0", {{"a", 10, 0}}, -19},
        {"text 1025", {{"a", 10, 1025}}, -19},
        {"same name in another case", {{"Name", 3, 0}, {"NAME", 3, 0}}, -20},
        // The name check comes before the type check of the same field.
        {"bad name and bad type", {{"1", 99, 0}}, -18},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        EXPECT_EQ(CreateDatabaseFiles(dir / "t.edb", c.fields), c.code) << c.what;
    }
    // An empty path gives -3, the same code MapFileError gives for a missing file.
    EXPECT_EQ(CreateDatabaseFiles("", {{"a", 3, 0}}), -3);
}

TEST(CreateDatabaseFiles, EmptyNameEndsTheList) {
    ScratchFolder dir;
    // Only a and b count; d comes after the empty name and is dropped along with the memo field.
    ASSERT_EQ(CreateDatabaseFiles(dir / "t.edb", {{"a", 3, 0}, {"b", 10, 5}, {"", 12, 0}, {"d", 3, 0}}), 0);
    const std::string edb = ReadBytes(dir / "t.edb");
    EXPECT_EQ(I32At(edb, 112), 2);
    // The record size at offset 24 is the 4-byte prefix, plus 4 for the integer field, plus 5 for
    // the text.
    EXPECT_EQ(I32At(edb, 24), 4 + 4 + 5);
    // The dropped memo field leaves no .EDT.
    EXPECT_FALSE(std::filesystem::exists(dir / "t.EDT"));
}

TEST(CreateDatabaseFiles, NamesGetTheirExtensions) {
    ScratchFolder dir;
    // A name without an extension, or one ending in a dot, gets .EDB and .EDT appended in upper
    // case.
    ASSERT_EQ(CreateDatabaseFiles(dir / "plain", {{"m", 12, 0}}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "plain.EDB"));
    EXPECT_TRUE(std::filesystem::exists(dir / "plain.EDT"));
    ASSERT_EQ(CreateDatabaseFiles(dir / "dot.", {{"m", 12, 0}}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "dot.EDB"));
    EXPECT_TRUE(std::filesystem::exists(dir / "dot.EDT"));
}

TEST(CreateDatabaseFiles, ReplacesAnExistingLibraryEvenInAnotherCase) {
    ScratchFolder dir;
    testing::WriteBytes(dir / "lib.edb", std::string(5000, 'x'));
    testing::WriteBytes(dir / "lib.edt", std::string(5000, 'y'));
    ASSERT_EQ(CreateDatabaseFiles(dir / "lib.edb", ExamLibraryFields()), 0);
    EXPECT_EQ(ReadBytes(dir / "lib.edb").size(), 1052u);
    EXPECT_EQ(ReadBytes(dir / "lib.edt").size(), 512u);
    // The existing lower-case files are found and overwritten, so no upper-case .EDT appears
    // beside them.
    EXPECT_FALSE(std::filesystem::exists(dir / "lib.EDT"));
}

TEST(CreateDatabaseFiles, UnwritableFolderGivesAFileCode) {
    // A folder that does not exist maps to -3 as well.
    EXPECT_EQ(CreateDatabaseFiles("/nonexistent-folder/x.edb", {{"a", 3, 0}}), -3);
}

TEST(DatabaseNames, FileNamesAndTitles) {
    // Only a dot in the last path component counts as an extension; a dot in a folder name does
    // not.
    EXPECT_EQ(DatabaseFileName("/x/lib"), "/x/lib.EDB");
    EXPECT_EQ(DatabaseFileName("/x/lib."), "/x/lib.EDB");
    EXPECT_EQ(DatabaseFileName("/x.y/lib"), "/x.y/lib.EDB");
    EXPECT_EQ(DatabaseFileName("/x/lib.dat"), "/x/lib.dat");
    // MemoFileName swaps any extension for .EDT.
    EXPECT_EQ(MemoFileName("/x/lib.edb"), "/x/lib.EDT");
    EXPECT_EQ(MemoFileName("/x.y/lib"), "/x.y/lib.EDT");
    EXPECT_EQ(FileTitle("/x/lib.edb"), "lib");
    EXPECT_EQ(FullPath("/a/./b/../c.edb"), "/a/c.edb");
}

TEST(DatabaseNames, NameRuleForDoubleByteCharacters) {
    // Names are GBK bytes. Double-byte letters, the full-width low line and kana are accepted,
    // while double-byte punctuation, a lead byte cut off from its pair and the empty name are
    // rejected.
    EXPECT_TRUE(IsValidName(gbk("ａ１")));      // full-width letter, then digit
    EXPECT_TRUE(IsValidName(gbk("＿x")));       // full-width low line
    EXPECT_TRUE(IsValidName(gbk("あア")));      // kana
    EXPECT_FALSE(IsValidName(gbk("，")));       // full-width comma (0xA3AC)
    EXPECT_FALSE(IsValidName(std::string("a\xB0")));  // a lead byte without its trail
    EXPECT_FALSE(IsValidName(""));
}

TEST(DatabaseErrorText, TableAndUnknownCodes) {
    // Code 0 has empty text. The codes -77 and -81 and any positive code fall outside the table
    // and share its unknown-error entry.
    EXPECT_EQ(GetDatabaseErrorText(0), "");
    EXPECT_EQ(GetDatabaseErrorText(-16), gbk("字段数目必须大于 0 "));
    EXPECT_EQ(GetDatabaseErrorText(-74), gbk("数据库的共享打开方式不是“#禁止读写”"));
    EXPECT_EQ(GetDatabaseErrorText(-78), gbk("未提供数据库访问密码或提供了错误的密码"));
    EXPECT_EQ(GetDatabaseErrorText(-77), gbk("未知错误"));
    EXPECT_EQ(GetDatabaseErrorText(-81), gbk("未知错误"));
    EXPECT_EQ(GetDatabaseErrorText(5), gbk("未知错误"));
}

TEST(DatabaseErrorText, FileCausesMapToCodes) {
    // kLockingNotSupported has no code of its own and maps to -1, like kGeneric.
    EXPECT_EQ(MapFileError(FileError::kNone), 0);
    EXPECT_EQ(MapFileError(FileError::kGeneric), -1);
    EXPECT_EQ(MapFileError(FileError::kFileNotFound), -3);
    EXPECT_EQ(MapFileError(FileError::kSharingViolation), -12);
    EXPECT_EQ(MapFileError(FileError::kLockViolation), -13);
    EXPECT_EQ(MapFileError(FileError::kEndOfFile), -15);
    EXPECT_EQ(MapFileError(FileError::kLockingNotSupported), -1);
}

}  // namespace
}  // namespace store
