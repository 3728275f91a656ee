/*
 * Checks how exam libraries are created, using the store's free database commands. A new library
 * is written under a password, with a memo file beside it, a fixed header, thirteen field
 * descriptors and no records. The commands act on one current database and keep their open
 * databases between calls, so each test ends by closing all of them. Files live in a per-test
 * scratch folder, and File builds their paths.
 */
#include "store/exam_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "database_fixture.h"
#include "store/built_in_password.h"
#include "store/commands.h"
#include "store/gbk.h"
#include "store/program_settings.h"
#include "store/record_commands.h"
#include "store/scoped_env.h"
#include "store/scratch_folder.h"

namespace store {
namespace {

using testing::I32At;
using testing::ReadBytes;

const std::string kPassword = gbk("库密码7");

class ExamLibraryTest : public ::testing::Test {
protected:
    // Without this, a library opened by one test could still be open or current in the next.
    void TearDown() override { CloseAllDatabases(); }
    std::string File(const std::string& name) const { return dir_ / name; }
    testing::ScratchFolder dir_;
};

TEST_F(ExamLibraryTest, NewLibraryHasTheThirteenQuestionFieldsAndNoRecord) {
    const std::string path = File("lib.edb");
    ASSERT_TRUE(CreateExamLibrary(path, kPassword)) << LastDatabaseError();

    // Created with a password, the data file starts with WCDB, the protected form. The memo file
    // lib.EDT is checked only for its own signature.
    const std::string protected_edb = ReadBytes(path);
    EXPECT_EQ(protected_edb.substr(0, 4), "WCDB");
    EXPECT_EQ(ReadBytes(File("lib.EDT")).substr(0, 4), "WEDT");

    // Unprotected, the header and the field list can be read as they lie.
    ASSERT_TRUE(OpenDatabase(path, kPassword));
    // Removing the password rewrites the file in its plain WEDB form, so the byte offsets checked
    // below can be read directly.
    ASSERT_TRUE(SetDatabasePassword(""));
    CloseDatabase();
    const std::string edb = ReadBytes(path);
    // With no record, the file ends exactly where record data would begin.
    ASSERT_EQ(edb.size(), size_t(kExamLibraryDataStart));
    EXPECT_EQ(edb.substr(0, 4), "WEDB");
    EXPECT_EQ(I32At(edb, 16), 0);  // record count
    EXPECT_EQ(I32At(edb, 20), 1);  // next serial
    EXPECT_EQ(I32At(edb, 24), kExamLibraryRecordSize);
    EXPECT_EQ(I32At(edb, 112), kExamLibraryFieldCount);

    struct Expected {
        const char* name;
        int32_t type;
        int32_t offset;
        int32_t text_length;
    };
    // Each offset is the previous offset plus the previous width. number starts at 4 and holds 19
    // bytes, so content starts at 23. content, type, keycount, value and the three other fields
    // take 4 bytes each. key, title and text1 to text3 take their text lengths, so text1 at 789
    // plus 500 puts text2 at 1289.
    const Expected expected[] = {
        {"number", 10, 4, 19},     {"content", 12, 23, 0}, {"type", 3, 27, 0},
        {"keycount", 3, 31, 0},    {"key", 10, 35, 500},   {"value", 5, 535, 0},
        {"title", 10, 539, 250},   {"text1", 10, 789, 500}, {"text2", 10, 1289, 500},
        {"text3", 10, 1789, 500},  {"other1", 12, 2289, 0}, {"other2", 12, 2293, 0},
        {"other3", 12, 2297, 0},
    };
    for (int i = 0; i < kExamLibraryFieldCount; ++i) {
        // Descriptors sit 72 bytes apart from offset 116, just after the field count at 112. Each
        // begins with a NUL-ended name and holds its type, offset and text length at 20, 24 and
        // 28.
        const size_t d = 116 + 72 * size_t(i);
        const Expected& e = expected[i];
        EXPECT_EQ(std::string(edb.c_str() + d), e.name) << i;
        EXPECT_EQ(I32At(edb, d + 20), e.type) << e.name;
        EXPECT_EQ(I32At(edb, d + 24), e.offset) << e.name;
        EXPECT_EQ(I32At(edb, d + 28), e.text_length) << e.name;
    }
}

TEST_F(ExamLibraryTest, BuiltInPasswordProtectsTheLibrariesBothProgramsMake) {
    // The settings variable points at a file that does not exist, so no real settings file takes
    // part. The library must then come out under BuiltInPassword, which the last open checks.
    ScopedEnv no_settings(kProgramSettingsEnv, File("absent.ini"));
    const std::string path = File("built_in.edb");
    ASSERT_TRUE(CreateExamLibrary(path));
    EXPECT_EQ(ReadBytes(path).substr(0, 4), "WCDB");
    EXPECT_FALSE(OpenDatabase(path));
    EXPECT_EQ(LastDatabaseError(), dberr::kWrongPassword);
    EXPECT_TRUE(OpenDatabase(path, BuiltInPassword()));
}

TEST_F(ExamLibraryTest, NewLibraryOpensWithItsPasswordOnly) {
    const std::string path = File("lib.edb");
    ASSERT_TRUE(CreateExamLibrary(path, kPassword));

    // A missing password and a wrong one fail with the same code.
    EXPECT_FALSE(OpenDatabase(path));
    EXPECT_EQ(LastDatabaseError(), dberr::kWrongPassword);
    EXPECT_FALSE(OpenDatabase(path, gbk("别的密码")));
    EXPECT_EQ(LastDatabaseError(), dberr::kWrongPassword);

    ASSERT_TRUE(OpenDatabase(path, kPassword));
    // A new library has no record, so the cursor is after the last one and the query leaves no
    // error.
    EXPECT_TRUE(IsAfterLastRecord());
    EXPECT_EQ(LastDatabaseError(), 0);
}

TEST_F(ExamLibraryTest, QuestionFieldsKeepWhatIsWritten) {
    const std::string path = File("lib.edb");
    ASSERT_TRUE(CreateExamLibrary(path, kPassword));
    ASSERT_TRUE(OpenDatabase(path, kPassword));
    // content has only a 4-byte slot in the record, yet its more than 1200 bytes must come back
    // whole.
    const std::string content = gbk("<P>题干</P>") + std::string(1200, 'x');
    ASSERT_TRUE(AppendRecord());
    ASSERT_TRUE(WriteField("number", std::string("Q0001")));
    ASSERT_TRUE(WriteField("type", 2));
    ASSERT_TRUE(WriteField("keycount", 4));
    ASSERT_TRUE(WriteField("key", std::string("ACD")));
    ASSERT_TRUE(WriteField("title", gbk("多选题一")));
    ASSERT_TRUE(WriteField("value", 2.5f));
    ASSERT_TRUE(WriteField("content", content));
    ASSERT_TRUE(WriteField("other1", gbk("解析")));

    GoToFirstRecord();
    EXPECT_EQ(ReadFieldText("number"), "Q0001");
    EXPECT_EQ(ReadFieldInt("type"), 2);
    EXPECT_EQ(ReadFieldInt("keycount"), 4);
    EXPECT_EQ(ReadFieldText("key"), "ACD");
    EXPECT_EQ(ReadFieldText("title"), gbk("多选题一"));
    EXPECT_EQ(ReadFieldFloat("value"), 2.5f);
    EXPECT_EQ(ReadFieldText("content"), content);
    EXPECT_EQ(ReadFieldText("other1"), gbk("解析"));
    // A field that was never written reads back as empty text.
    EXPECT_EQ(ReadFieldText("text1"), "");
    // The question number holds 19 bytes at most.
    ASSERT_TRUE(WriteField("number", std::string(25, '9')));
    EXPECT_EQ(ReadFieldText("number"), std::string(19, '9'));
}

TEST_F(ExamLibraryTest, CreatingOverAnExistingLibraryEmptiesIt) {
    const std::string path = File("lib.edb");
    ASSERT_TRUE(CreateExamLibrary(path, kPassword));
    ASSERT_TRUE(OpenDatabase(path, kPassword));
    // One record, with its first field number set to Q1, gives the second creation something to
    // empty.
    ASSERT_TRUE(AppendRecord({std::string("Q1")}));
    CloseDatabase();

    ASSERT_TRUE(CreateExamLibrary(path, kPassword));
    ASSERT_TRUE(OpenDatabase(path, kPassword));
    EXPECT_TRUE(IsAfterLastRecord());
    EXPECT_EQ(ReadBytes(path).size(), size_t(kExamLibraryDataStart));
}

TEST_F(ExamLibraryTest, LeavesNoDatabaseCurrentAndOthersOpen) {
    const std::string other = File("other.edb");
    ASSERT_TRUE(CreateExamLibrary(other, kPassword));
    ASSERT_TRUE(OpenDatabase(other, kPassword));

    ASSERT_TRUE(CreateExamLibrary(File("new.edb"), kPassword));
    // Creation leaves no database current, so a cursor query fails with kNoCurrentDatabase instead
    // of answering for other.edb.
    EXPECT_FALSE(IsAfterLastRecord());
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentDatabase);
    // The library opened before creation is still found by its file name without the extension.
    EXPECT_TRUE(SelectDatabase("other"));  // still open
    EXPECT_TRUE(OpenDatabase(File("new.edb"), kPassword));  // closed again
}

TEST_F(ExamLibraryTest, FailedCreationOpensNothing) {
    // The folder does not exist, so creation fails, sets an error and, as the next lines check,
    // makes nothing current.
    EXPECT_FALSE(CreateExamLibrary(File("missing/lib.edb"), kPassword));
    EXPECT_NE(LastDatabaseError(), 0);
    EXPECT_FALSE(IsAfterLastRecord());
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentDatabase);
}

}  // namespace
}  // namespace store
