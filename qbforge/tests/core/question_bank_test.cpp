/*
 * Tests how QuestionBank opens bank files, refuses files that are not banks, and converts text
 * between the UTF-8 file and GBK callers. They also cover fault reporting when a row cannot be
 * read, CreateBankFile's dialogs, and per-type statistics. Each test writes files into a
 * ScratchFolder and opens them through a QuestionBank. It then checks Open, BankOpen, IsConnected
 * and LastFault. LastFault is the state shared across calls: it holds the reason the latest
 * operation failed, or kNone after one that found nothing wrong.
 */
#include "core/question_bank.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bank_access.h"
#include "bank_fixture.h"
#include "core/bank_dialogs.h"
#include "core/bank_template.h"
#include "core/question_loading.h"
#include "core/statistics.h"
#include "store/file_bytes.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

using store::gbk;

// Open never creates a missing path, and it rejects a non-database file. Once a bank is open, the
// two later failures are told apart as kCannotOpen and kNotABank, and neither drops the connection
// that was already open.
TEST(QuestionBankFile, OpensOnlyExistingDatabases) {
    store::testing::ScratchFolder folder;
    QuestionBank bank;
    EXPECT_FALSE(bank.Open(folder.Path("missing.tk")));
    // A failed Open must not leave an empty file behind, or a mistyped path would turn into a new
    // bank.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("missing.tk")));
    store::testing::WriteFileBytes(folder.Path("text.tk"), std::string(2048, 't'));
    EXPECT_FALSE(bank.Open(folder.Path("text.tk")));
    EXPECT_FALSE(bank.BankOpen());
    // With nothing open, RowCount is zero.
    EXPECT_FALSE(bank.RowCount());

    testing::MakeBankFile(folder.Path("good.tk"), {{"n1", "题目"}});
    ASSERT_TRUE(bank.Open(folder.Path("good.tk")));
    EXPECT_TRUE(bank.BankOpen());
    EXPECT_EQ(bank.BankPath(), folder.Path("good.tk"));
    // A failed open afterwards keeps the bank open until now, in use.
    EXPECT_FALSE(bank.Open(folder.Path("missing.tk")));
    EXPECT_EQ(bank.LastFault(), BankFault::kCannotOpen);
    EXPECT_FALSE(bank.Open(folder.Path("text.tk")));
    EXPECT_EQ(bank.LastFault(), BankFault::kNotABank);
    EXPECT_TRUE(bank.BankOpen());
    EXPECT_TRUE(bank.IsConnected());
    EXPECT_EQ(bank.BankPath(), folder.Path("good.tk"));
    EXPECT_EQ(bank.RowCount(), 1);
    // The surviving connection can still write and commit, so the failed opens left it whole and
    // not half-closed.
    EXPECT_TRUE(bank.Execute("DELETE FROM t_question"));
    EXPECT_TRUE(bank.Commit());
}

// A database of our own making that holds some table, but not the bank's.
std::string ForeignDatabaseBytes(const store::testing::ScratchFolder& folder) {
    const std::string path = folder.Path("foreign.db");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x')", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    return store::testing::ReadFileBytes(path);
}

// A bank from elsewhere whose t_question was replaced by `sql`.
std::string HostileBankBytes(const store::testing::ScratchFolder& folder, const std::string& sql) {
    const std::string path = folder.Path("hostile.tk");
    store::testing::WriteFileBytes(path, BankTemplate());
    testing::RunOnFile(path, "DROP TABLE t_question; " + sql);
    return store::testing::ReadFileBytes(path);
}

// A view named t_question that has every bank column. Its recursive CTE has no end, so any query
// that reads it without a limit never finishes; Open must refuse it as kNotABank without running
// it.
constexpr const char* kRecursiveView =
    "CREATE VIEW t_question AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
    "SELECT n AS number, n AS content, 1 AS type, 4 AS keycount, 'A' AS key, 2 AS value, "
    "'t' AS title, 'guest' AS user, NULL AS text1, NULL AS text2, NULL AS text3, NULL AS other1, "
    "NULL AS other2, NULL AS other3 FROM r";

// A bank of a few dozen pages, as an older SQLite leaves it: the header's
// database-size field is 0, so the file's length is all that tells the
// size. Cut to `length` bytes.
std::string BankCutShort(const store::testing::ScratchFolder& folder, size_t length) {
    // Forty rows of 600-byte content push the file past 30 pages, which the check below asserts.
    const std::string path = folder.Path("whole" + std::to_string(length) + ".tk");
    std::vector<testing::FixtureRow> rows;
    for (int i = 0; i < 40; ++i) {
        rows.push_back({"n" + std::to_string(i), "题目", 1, std::string(600, 'c')});
    }
    testing::MakeBankFile(path, rows);
    std::string bytes = store::testing::ReadFileBytes(path);
    EXPECT_GT(bytes.size(), 30u * kBankPageSize);
    // Zeroes bytes 28 to 31, the header's database-size field, so the length of the cut file is
    // the only size SQLite can go by.
    bytes.replace(28, 4, std::string(4, '\0'));
    return bytes.substr(0, length);
}

TEST(QuestionBankFile, FileThatIsNoBankIsRefusedAndLeftUnwritten) {
    store::testing::ScratchFolder folder;
    // Sixteen pages is about half of a bank over 30 pages long. The case with 16 pages ends on a
    // page boundary; the case with 100 more bytes ends inside page 17.
    const size_t half = 16 * kBankPageSize;
    const struct {
        const char* name;
        std::string bytes;
        BankFault fault;
    } cases[] = {
        {"empty file", "", BankFault::kNotABank},
        {"text file", std::string(2048, 't'), BankFault::kNotABank},
        {"database without the question table", ForeignDatabaseBytes(folder),
         BankFault::kNotABank},
        {"question table that is a recursive view", HostileBankBytes(folder, kRecursiveView),
         BankFault::kNotABank},
        {"question table that is a virtual table",
         HostileBankBytes(folder, "CREATE VIRTUAL TABLE t_question USING fts5(number, title)"),
         BankFault::kNotABank},
        {"question table without rowids",
         HostileBankBytes(folder, "CREATE TABLE t_question (number TEXT PRIMARY KEY, title TEXT) "
                                  "WITHOUT ROWID"),
         BankFault::kNotABank},
        {"bank cut short after its first page", BankTemplate().substr(0, kBankPageSize),
         BankFault::kDamaged},
        {"bank cut in half at a page's end", BankCutShort(folder, half), BankFault::kDamaged},
        {"bank cut in half inside a page", BankCutShort(folder, half + 100), BankFault::kDamaged},
    };
    // Every case must fail with its own fault, leave no connection, leave the bytes unchanged and
    // create no -journal file, so refusing a file never writes to it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path("case.tk");
        store::testing::WriteFileBytes(path, c.bytes);
        QuestionBank bank;
        EXPECT_FALSE(bank.Open(path));
        EXPECT_EQ(bank.LastFault(), c.fault);
        EXPECT_FALSE(bank.IsConnected());
        EXPECT_FALSE(bank.BankOpen());
        // Close is called on a bank that never opened before the file is read back, so nothing
        // still holds the file at that point.
        bank.Close();
        EXPECT_EQ(store::testing::ReadFileBytes(path), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
    // The empty template is a bank.
    store::testing::WriteFileBytes(folder.Path("new.tk"), BankTemplate());
    QuestionBank bank;
    EXPECT_TRUE(bank.Open(folder.Path("new.tk")));
}

// Text columns are stored as UTF-8 in the file. LoadQuestion hands them back as GBK, and BoxText
// renders numeric values.
TEST(QuestionBankFile, TextColumnsAreUtf8InTheFileAndGbkOutside) {
    store::testing::ScratchFolder folder;
    QuestionBank bank;
    testing::MakeBank(bank, folder.Path("text.tk"), {{"n1", "标题√", 5, "<P>内容</P>", "答*案"}});
    const auto loaded = LoadQuestion(bank, {1, "n1"});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title, gbk("标题√"));
    EXPECT_EQ(loaded->key, gbk("答*案"));
    EXPECT_EQ(loaded->content, gbk("<P>内容</P>"));
    EXPECT_EQ(loaded->analysis, gbk("分析 标题√"));
    EXPECT_EQ(BoxText(loaded->value), "2");
    // A raw query bypasses LoadQuestion's conversion. It shows the title as UTF-8 bytes and checks
    // the content through hex() of its stored bytes.
    auto raw = bank.Prepare("SELECT title, hex(content) FROM t_question");
    ASSERT_TRUE(raw && raw->Step());
    EXPECT_EQ(raw->Bytes(0), "标题√");
    EXPECT_EQ(raw->Text(1), "3C503EC4DAC8DD3C2F503E");
    // A number with no row yields no question.
    EXPECT_FALSE(LoadQuestion(bank, {1, "n2"}));
    // A real number keeps its fraction (2.5 gives "2.5"), and an empty BankValue renders as the
    // empty string.
    EXPECT_EQ(BoxText(BankValue(2.5)), "2.5");
    EXPECT_EQ(BoxText(BankValue()), "");
}

// A row that is not there and a bank that cannot be read are told apart,
// and neither read keeps the bank from other programs afterwards.
TEST(QuestionBankFile, AQuestionThatCannotBeReadIsNotTakenForOneThatIsGone) {
    store::testing::ScratchFolder folder;
    QuestionBank bank;
    const std::string path = folder.Path("held.tk");
    testing::MakeBank(bank, path, {{"n1", "t"}});
    {
        // While another writer holds the file, a load fails with kBusy and not as a missing row.
        // That is how a caller tells a blocked bank from a deleted question.
        testing::BankWriter other(path);
        ASSERT_TRUE(other.holds());
        EXPECT_FALSE(LoadQuestion(bank, {1, "n1"}));
        EXPECT_EQ(bank.LastFault(), BankFault::kBusy);
    }
    // Once the writer is gone, a missing row is reported with kNone: it is simply absent.
    EXPECT_FALSE(LoadQuestion(bank, {2, "gone"}));
    EXPECT_EQ(bank.LastFault(), BankFault::kNone);
    // The other program can update right after a load, and the next load sees its change. So a
    // load keeps no lock and no cached copy between calls.
    testing::RunOnFile(path, "UPDATE t_question SET title = 'theirs'");
    ASSERT_TRUE(LoadQuestion(bank, {1, "n1"}));
    EXPECT_EQ(bank.LastFault(), BankFault::kNone);
    testing::RunOnFile(path, "UPDATE t_question SET title = 'theirs again'");
    EXPECT_EQ(LoadQuestion(bank, {1, "n1"})->title, "theirs again");
}

// CreateBankFile asks for a location through the file dialog. A new path gets a 3072-byte file and
// no message box. An existing bank is returned untouched with a merge notice. A folder that does
// not exist yields "" and an error naming the path.
TEST(QuestionBankFile, CreateBankFileKeepsAnExistingFile) {
    store::testing::ScratchFolder folder;
    store::ScriptedDialogs dialogs;
    dialogs.QueueFile(folder.Path("new.tk"));
    EXPECT_EQ(CreateBankFile(dialogs, folder.path()), folder.Path("new.tk"));
    EXPECT_EQ(store::testing::ReadFileBytes(folder.Path("new.tk")).size(), 3072u);
    EXPECT_TRUE(dialogs.MessageTexts().empty());
    EXPECT_EQ(dialogs.shown()[0].text, "题库放在哪儿？（文件存在则将打开它，否则新建一个）");

    testing::MakeBankFile(folder.Path("old.tk"), {{"n1", "kept"}});
    dialogs.QueueFile(folder.Path("old.tk"));
    EXPECT_EQ(CreateBankFile(dialogs, ""), folder.Path("old.tk"));
    EXPECT_EQ(dialogs.MessageTexts(),
              std::vector<std::string>{"此文件已经存在，新题目将合并到此题库中！"});
    QuestionBank bank;
    ASSERT_TRUE(bank.Open(folder.Path("old.tk")));
    // The existing bank still has its one row, so choosing it did not overwrite it.
    EXPECT_EQ(testing::CountRows(bank), 1);

    dialogs.Clear();
    dialogs.QueueFile(folder.Path("no folder/x.tk"));
    EXPECT_EQ(CreateBankFile(dialogs, ""), "");
    EXPECT_EQ(dialogs.MessageTexts(),
              std::vector<std::string>{"没有建立题库文件[" + folder.Path("no folder/x.tk") +
                                       "]：这个位置不能写入文件。"});
    // No file is queued, so the dialog returns nothing, CreateBankFile returns "" and no further
    // message is added.
    EXPECT_EQ(CreateBankFile(dialogs, ""), "");  // cancelled
    EXPECT_EQ(dialogs.MessageTexts().size(), 1u);
}

// The status line starts with the time as H:M:S with no zero padding; for example, 9,5,30 prints
// as 9:5:30'. It is followed by the total and the count of each type.
TEST(Statistics, CountsPerTypeAndTheStatusLine) {
    store::testing::ScratchFolder folder;
    QuestionBank bank;
    testing::MakeBank(bank, folder.Path("stats.tk"), {});
    auto empty = CountQuestionsByType(bank);
    ASSERT_TRUE(empty);
    EXPECT_EQ(StatisticsStatusLine(*empty, {2024, 1, 1, 0, 0, 0}),
              "【0:0:0'】总记录数：0,单选0条，多选0条,判断0条,填空0条,主观0条");

    std::vector<testing::FixtureRow> rows;
    for (int i = 0; i < 20; ++i) rows.push_back({"s", "", 1});
    for (int i = 0; i < 10; ++i) rows.push_back({"m", "", 2});
    for (int i = 0; i < 5; ++i) rows.push_back({"f", "", 5});
    // Type 4 belongs to no bucket and is left out of the total too: 20 + 10 + 5 gives 35. The five
    // type-5 rows are counted under fill-in.
    rows.push_back({"odd", "", 4});
    testing::InsertRows(bank, rows);
    const auto counts = CountQuestionsByType(bank);
    ASSERT_TRUE(counts);
    EXPECT_EQ(StatisticsStatusLine(*counts, {2024, 1, 1, 9, 5, 30}),
              "【9:5:30'】总记录数：35,单选20条，多选10条,判断0条,填空5条,主观0条");

    QuestionBank none;
    // A bank that was never opened gives no counts at all, not zeros.
    EXPECT_FALSE(CountQuestionsByType(none));
}

}  // namespace
}  // namespace qbforge
