/*
 * Checks that WriteBankTemplate writes a fixed, empty question bank that the sqlite3 shell
 * accepts, that the bank takes rows, and that it refuses to overwrite. Each test writes into its
 * own ScratchFolder, and then checks the bytes or runs the shell on the result.
 */
#include "core/bank_template.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/question_bank.h"
#include "store/file_bytes.h"
#include "store/scratch_folder.h"

namespace qbforge {
namespace {

using store::testing::ReadFileBytes;
using store::testing::ScratchFolder;

// Runs the sqlite3 shell on `path` and returns what it printed.
std::string Shell(const std::string& path, const std::string& sql) {
    // Stderr is merged into the output, so a shell error shows up in the compared text and fails
    // the equality check.
    const std::string command = "sqlite3 '" + path + "' \"" + sql + "\" 2>&1";
    // pclose runs when the pointer goes out of scope. If popen fails, the pointer is null, the
    // loop never runs, and the function returns an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
    return out;
}

TEST(BankTemplate, IsTheEmptyThreePageBankThatTheSqliteShellReads) {
    ScratchFolder folder;
    const std::string path = folder.Path("new.tk");
    ASSERT_TRUE(WriteBankTemplate(path));

    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 3072u);
    EXPECT_EQ(bytes, BankTemplate());
    // The 16-byte header includes its trailing NUL, so the length is given explicitly to keep the
    // NUL in the string.
    EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));

    EXPECT_EQ(Shell(path, "PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(Shell(path, "PRAGMA page_size"), "1024\n");
    EXPECT_EQ(Shell(path, "PRAGMA encoding"), "UTF-8\n");
    EXPECT_EQ(Shell(path, "PRAGMA page_count"), "3\n");
    // One of the three pages is free; the other two are the schema page and the table's root page.
    EXPECT_EQ(Shell(path, "PRAGMA freelist_count"), "1\n");
    EXPECT_EQ(Shell(path, "PRAGMA schema_version"), "5\n");
    // The template must hold exactly one table, rooted at page 2, whose stored SQL equals
    // kCreateQuestionTable.
    EXPECT_EQ(Shell(path, "SELECT type, name, rootpage, sql FROM sqlite_master"),
              "table|t_question|2|" + std::string(kCreateQuestionTable) + "\n");
    EXPECT_EQ(Shell(path, "SELECT count(*) FROM t_question"), "0\n");
}

TEST(BankTemplate, AcceptsRowsAndKeepsItsLayout) {
    ScratchFolder folder;
    const std::string path = folder.Path("rows.tk");
    ASSERT_TRUE(WriteBankTemplate(path));
    {
        QuestionBank bank;
        ASSERT_TRUE(bank.Open(path));
        EXPECT_TRUE(bank.Execute("INSERT INTO t_question (number, type) VALUES (?, 1)",
                                 {std::string("240101120000_123456")}));
    }
    EXPECT_EQ(Shell(path, "SELECT number, type FROM t_question"), "240101120000_123456|1\n");
    EXPECT_EQ(Shell(path, "PRAGMA integrity_check"), "ok\n");
}

TEST(BankTemplate, NeverOverwritesAnExistingFile) {
    ScratchFolder folder;
    const std::string path = folder.Path("kept.tk");
    store::testing::WriteFileBytes(path, "teacher's file");
    EXPECT_FALSE(WriteBankTemplate(path));
    EXPECT_EQ(ReadFileBytes(path), "teacher's file");
    // A path whose parent folder is missing also fails.
    EXPECT_FALSE(WriteBankTemplate(folder.Path("no/such/folder.tk")));
}

}  // namespace
}  // namespace qbforge
