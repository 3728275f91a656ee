#include "core/question_bank.h"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST(QuestionBankFile, OpensOnlyExistingDatabases) {
    store::testing::ScratchFolder folder;
    QuestionBank bank;
    EXPECT_FALSE(bank.Open(folder.Path("missing.tk")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("missing.tk")));
    store::testing::WriteFileBytes(folder.Path("text.tk"), std::string(2048, 't'));
    EXPECT_FALSE(bank.Open(folder.Path("text.tk")));
    EXPECT_FALSE(bank.BankOpen());
    EXPECT_FALSE(bank.RowCount());

    testing::MakeBankFile(folder.Path("good.tk"), {{"n1", "题目"}});
    ASSERT_TRUE(bank.Open(folder.Path("good.tk")));
    EXPECT_TRUE(bank.BankOpen());
    EXPECT_EQ(bank.BankPath(), folder.Path("good.tk"));
    // A failed open afterwards leaves no connection but BankOpen stays.
    EXPECT_FALSE(bank.Open(folder.Path("missing.tk")));
    EXPECT_TRUE(bank.BankOpen());
    EXPECT_FALSE(bank.IsConnected());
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

TEST(QuestionBankFile, FileThatIsNoBankIsRefusedAndLeftUnwritten) {
    store::testing::ScratchFolder folder;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"database without the question table", ForeignDatabaseBytes(folder)},
        {"bank cut short after its first page", BankTemplate().substr(0, kBankPageSize)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path("case.tk");
        store::testing::WriteFileBytes(path, c.bytes);
        QuestionBank bank;
        EXPECT_FALSE(bank.Open(path));
        EXPECT_FALSE(bank.IsConnected());
        EXPECT_FALSE(bank.BankOpen());
        bank.Close();
        EXPECT_EQ(store::testing::ReadFileBytes(path), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
    // The empty template is a bank.
    store::testing::WriteFileBytes(folder.Path("new.tk"), BankTemplate());
    QuestionBank bank;
    EXPECT_TRUE(bank.Open(folder.Path("new.tk")));
}

TEST(QuestionBankFile, TextColumnsAreUtf8InTheFileAndGbkOutside) {
    store::testing::ScratchFolder folder;
    QuestionBank bank;
    testing::MakeBank(bank, folder.Path("text.tk"), {{"n1", "标题√", 5, "<P>内容</P>", "答*案"}});
    const auto loaded = LoadQuestion(bank, "n1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title, gbk("标题√"));
    EXPECT_EQ(loaded->key, gbk("答*案"));
    EXPECT_EQ(loaded->content, gbk("<P>内容</P>"));
    EXPECT_EQ(loaded->analysis, gbk("分析 标题√"));
    EXPECT_EQ(BoxText(loaded->value), "2");
    auto raw = bank.Prepare("SELECT title, hex(content) FROM t_question");
    ASSERT_TRUE(raw && raw->Step());
    EXPECT_EQ(raw->Bytes(0), "标题√");
    EXPECT_EQ(raw->Text(1), "3C503EC4DAC8DD3C2F503E");
    EXPECT_FALSE(LoadQuestion(bank, "n2"));
    EXPECT_EQ(BoxText(BankValue(2.5)), "2.5");
    EXPECT_EQ(BoxText(BankValue()), "");
}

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
    EXPECT_EQ(testing::CountRows(bank), 1);

    dialogs.QueueFile(folder.Path("no folder/x.tk"));
    EXPECT_EQ(CreateBankFile(dialogs, ""), "");
    EXPECT_EQ(CreateBankFile(dialogs, ""), "");  // cancelled
}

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
    rows.push_back({"odd", "", 4});
    testing::InsertRows(bank, rows);
    const auto counts = CountQuestionsByType(bank);
    ASSERT_TRUE(counts);
    EXPECT_EQ(StatisticsStatusLine(*counts, {2024, 1, 1, 9, 5, 30}),
              "【9:5:30'】总记录数：35,单选20条，多选10条,判断0条,填空5条,主观0条");

    QuestionBank none;
    EXPECT_FALSE(CountQuestionsByType(none));
}

}  // namespace
}  // namespace qbforge
