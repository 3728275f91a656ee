// Import of exam libraries that are not simply whole and writable: a library
// whose memo chain is broken, a library the teacher may only read.
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "bank_fixture.h"
#include "core/export_value.h"
#include "core/library_import.h"
#include "core/question_types.h"
#include "store/commands.h"
#include "store/database_names.h"
#include "store/exam_library.h"
#include "store/file_bytes.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

using store::gbk;

// A library at `path` with `records`, protected with `password` (none when
// empty).
void MakeLibrary(const std::string& path, const std::string& password,
                 const std::vector<ExportedRecord>& records) {
    ASSERT_TRUE(store::CreateExamLibrary(path, password));
    ASSERT_TRUE(store::OpenDatabase(path, password));
    for (const ExportedRecord& record : records) ASSERT_TRUE(WriteExportedRecord(record));
    store::CloseDatabase(path);
}

ExportedRecord Record(const std::string& number, const std::string& content,
                      const std::string& title_gbk) {
    ExportedRecord record;
    record.number = number;
    record.type = kSingleChoice;
    record.keycount = 4;
    record.key = "B";
    record.title = title_gbk;
    record.value = 2;
    record.content = content;
    record.other1 = "analysis " + number;
    return record;
}

// Breaks the memo chain of an unprotected library: the block whose data
// starts with `marker` links on to a block beyond the file.
void BreakMemoChainAt(const std::string& library, const std::string& marker) {
    const std::string memo = store::MemoFileName(library);
    std::string bytes = store::testing::ReadFileBytes(memo);
    constexpr size_t kBlock = 512;
    constexpr size_t kNextLink = 4;
    constexpr size_t kData = 12;
    for (size_t block = kBlock; block + kData + marker.size() <= bytes.size(); block += kBlock) {
        if (bytes.compare(block + kData, marker.size(), marker) != 0) continue;
        bytes.replace(block + kNextLink, 4, std::string("\xE7\x03\x00\x00", 4));  // block 999
        store::testing::WriteFileBytes(memo, bytes);
        return;
    }
    FAIL() << "no memo block starts with " << marker;
}

class LibraryImportTest : public ::testing::Test {
protected:
    void SetUp() override { testing::MakeBank(bank_, folder_.Path("bank.tk"), {{"n0", "already"}}); }

    store::testing::ScratchFolder folder_;
    QuestionBank bank_;
    store::ScriptedDialogs dialogs_;
};

// A question whose content cannot be read whole is not imported as an
// empty or cut question: the box names it and counts it, and the others
// come in whole.
TEST_F(LibraryImportTest, AQuestionWhoseMemoChainIsBrokenIsNotImportedAndNamed) {
    const std::string library = folder_.Path("damaged.edb");
    const std::string long_content = "BROKEN" + std::string(1400, 'c');
    // 119 ASCII bytes, then a double-byte character across byte 120.
    const std::string long_title = std::string(119, 't') + gbk("题目");
    MakeLibrary(library, "",
                {Record("n1", "<P>one</P>", gbk("第一题")), Record("n2", long_content, gbk("第二题")),
                 Record("n3", "<P>three</P>", long_title)});
    BreakMemoChainAt(library, "BROKEN");

    const ImportResult result = ImportExamLibraryFile(bank_, dialogs_, library, "");
    EXPECT_EQ(result.outcome, ImportOutcome::kIncomplete);
    EXPECT_EQ(result.unreadable, std::vector<std::string>{"编号n2"});
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0].number, "n1");
    EXPECT_EQ(result.rows[1].number, "n3");
    // The title is cut before the character that would be split.
    EXPECT_EQ(result.rows[1].title, std::string(119, 't'));
    EXPECT_EQ(result.rows[1].ref(), (BankRowRef{3, "n3"}));
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"考试库[" + library +
                                       "]中有1道题读不完整（库文件已经损坏），没有导入：编号n2。已导入2道题。"});
    EXPECT_EQ(dialogs_.shown()[0].caption, "导入有错误！");

    EXPECT_EQ(testing::CountRows(bank_), 3);
    EXPECT_FALSE(testing::HasNumber(bank_, "n2"));
    auto empty = bank_.Prepare("SELECT count(*) FROM t_question WHERE number <> 'n0' AND length(content) = 0");
    ASSERT_TRUE(empty && empty->Step());
    EXPECT_EQ(empty->Int(0), 0);
}

// Another teacher's library (mode 0444, someone else's) or a write-protected
// medium: the import only reads it, so it comes in all the same. Run as a
// user who may not write the library; root would write it anyway.
TEST_F(LibraryImportTest, ALibraryThatMayOnlyBeReadImportsAllTheSame) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t kTeacher = 65534;
    const std::string libraries = folder_.Path("theirs");
    const std::string banks = folder_.Path("mine");
    ASSERT_TRUE(std::filesystem::create_directory(libraries));
    ASSERT_TRUE(std::filesystem::create_directory(banks));
    const std::string library = libraries + "/their library.edb";
    const std::string password = "library password";
    MakeLibrary(library, password,
                {Record("n1", "<P>one</P>", gbk("第一题")), Record("n2", "<P>two</P>", gbk("第二题"))});
    const std::string bank = banks + "/bank.tk";
    testing::MakeBankFile(bank, {});
    for (const std::string& file : {library, store::MemoFileName(library)}) {
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    }
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(libraries.c_str(), 0755), 0);
    ASSERT_EQ(::chown(banks.c_str(), kTeacher, kTeacher), 0);
    ASSERT_EQ(::chown(bank.c_str(), kTeacher, kTeacher), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kTeacher, kTeacher, kTeacher) != 0 ||
            ::setresuid(kTeacher, kTeacher, kTeacher) != 0) {
            ::_exit(10);
        }
        // Not even this user's own process could write the library.
        if (::access(library.c_str(), W_OK) == 0) ::_exit(11);
        QuestionBank teachers_bank;
        if (!teachers_bank.Open(bank)) ::_exit(12);
        store::ScriptedDialogs dialogs;
        const ImportResult result = ImportExamLibraryFile(teachers_bank, dialogs, library, password);
        if (!dialogs.shown().empty()) ::_exit(13);
        if (result.outcome != ImportOutcome::kImported || result.rows.size() != 2) ::_exit(14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 user, 11 writable, 12 bank, 13 a box, 14 rows";

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(bank.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM t_question", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 2);
    sqlite3_finalize(count);
    sqlite3_close(db);
    // The library is as it was: the import wrote nothing into it.
    struct stat st {};
    ASSERT_EQ(::stat(library.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

}  // namespace
}  // namespace qbforge
