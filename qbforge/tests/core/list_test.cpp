#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

#include "bank_access.h"
#include "bank_fixture.h"
#include "core/bank_file_checks.h"
#include "core/list_deletions.h"
#include "core/list_sort.h"
#include "core/list_title.h"
#include "store/file_bytes.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

using Rows = std::vector<size_t>;

TEST(ListSort, ComparesByNumberTextAndDate) {
    struct Case {
        SortKind kind;
        const char* x;
        const char* y;
        int ascending;  // sign of the comparison when ascending
    };
    const Case cases[] = {
        {SortKind::kNumber, "9", "10", -1},
        {SortKind::kNumber, "240101120000_1", "240101120000_2", 0},  // leading digits only
        {SortKind::kNumber, "abc", "0", 0},
        {SortKind::kNumber, "2147483647", "-2147483648", 1},  // no overflow
        {SortKind::kText, "apple", "banana", -1},
        {SortKind::kText, "b", "b", 0},
        {SortKind::kDate, "2024-03-05", "2024/3/4", 1},
        {SortKind::kDate, "2024年3月5日", "20240305", 0},
        {SortKind::kDate, "2024-03-05 10:00", "2024-03-05 9:59:59", 1},
        {SortKind::kDate, "20240305103000", "2024-03-05 10:30:00", 0},
        {SortKind::kDate, "not a date", "1899-12-30", -1},
        {SortKind::kDate, "not a date", "0100-01-01", 0},  // unreadable counts as earliest
        {SortKind::kDate, "2024-02-30", "0100-01-01", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareListRows(c.kind, true, c.x, c.y), c.ascending) << c.x << " / " << c.y;
        EXPECT_EQ(CompareListRows(c.kind, false, c.x, c.y), -c.ascending) << c.x << " / " << c.y;
    }
    EXPECT_EQ(SortKindFromItemData(3), SortKind::kText);
    EXPECT_EQ(SortKindFromItemData(0), SortKind::kNumber);
    EXPECT_DOUBLE_EQ(DateValue("1900-01-01 12:00"), 2.5);
    EXPECT_DOUBLE_EQ(DateValue("1899-12-29 06:00"), -0.75);
}

std::vector<std::string> SortedAsTitles(std::vector<const char*> utf8_titles) {
    std::vector<std::string> titles;
    for (const char* title : utf8_titles) titles.push_back(store::gbk(title));
    std::stable_sort(titles.begin(), titles.end(), [](const std::string& x, const std::string& y) {
        return CompareListRows(SortKind::kText, true, x, y) < 0;
    });
    std::vector<std::string> shown;
    for (const std::string& title : titles) shown.push_back(store::GbkToUtf8(title));
    return shown;
}

// Digits, then Latin letters (case aside), then Chinese in pinyin order; the
// process locale plays no part.
TEST(ListSort, TitlesSortDigitsThenLatinThenChineseByPinyinInTheCLocale) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    // Code order would be 主观, 判断, 单选, 填空, 多选.
    EXPECT_EQ(SortedAsTitles({"主观", "判断", "单选", "填空", "多选"}),
              (std::vector<std::string>{"单选", "多选", "判断", "填空", "主观"}));
    EXPECT_EQ(SortedAsTitles({"张三", "Zebra", "阿里", "9", "apple", "北京", "2023-12-31", "10"}),
              (std::vector<std::string>{"10", "2023-12-31", "9", "apple", "Zebra", "阿里", "北京", "张三"}));
    EXPECT_GT(CompareListRows(SortKind::kText, false, store::gbk("单选"), store::gbk("多选")), 0);
    EXPECT_GT(CompareListRows(SortKind::kText, false, store::gbk("apple"), store::gbk("阿里")), 0);
}

TEST(ListTitle, LineBreaksShowAsOneSpaceEach) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\nc\rd", "a b c d"},
        {"\r\n\r\n", "  "},
        {"\n\r", "  "},  // LF CR is two breaks
        {store::gbk("第一行\r\n第二行"), store::gbk("第一行 第二行")},
        {store::gbk("没有换行 √"), store::gbk("没有换行 √")},
        {"", ""},
    };
    for (const auto& [stored, shown] : cases) EXPECT_EQ(TitleOnOneLine(stored), shown) << stored;
}

TEST(ListDeletions, DuplicateWalkRemovesRowsEqualToTheOneAbove) {
    EXPECT_EQ(ListDuplicateRows({"a", "a", "a", "b", "a", "b", "b"}), (Rows{6, 2, 1}));
    EXPECT_EQ(ListDuplicateRows({}), Rows{});
}

// The list row that goes with a deleted question is the nearest one that
// stands for its bank row at or above the current row: never a row of
// another copy with the same number, and none when there is none there.
TEST(ListDeletions, DeletedQuestionTakesOnlyTheNearestRowOfItsBankRowAtOrAboveTheCurrentOne) {
    const std::vector<BankRowRef> rows = {{1, "a"}, {2, "b"}, {3, "a"}, {4, "c"}, {2, "b"}};
    const struct {
        int current;
        BankRowRef deleted;
        std::optional<size_t> row;
    } cases[] = {
        {2, {3, "a"}, 2},             // the current row itself
        {3, {1, "a"}, 0},             // row 2 holds the other copy of "a"
        {2, {1, "a"}, 0},
        {4, {2, "b"}, 4},
        {3, {2, "b"}, 1},             // row 4 below is not looked at
        {0, {2, "b"}, std::nullopt},  // only below the current row
        {4, {3, "x"}, std::nullopt},  // the row id now holds another number
        {-1, {1, "a"}, std::nullopt},  // no current row
        {9, {2, "b"}, 4},              // a current row past the end starts at the last
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RowOfDeletedQuestion(rows, c.current, c.deleted), c.row)
            << "current " << c.current << ", row " << c.deleted.rowid;
    }
    EXPECT_EQ(RowOfDeletedQuestion({}, 0, {1, "a"}), std::nullopt);
}

class ListDeletionsWithBank : public ::testing::Test {
protected:
    void SetUp() override {
        testing::MakeBank(bank_, folder_.Path("list.tk"),
                          {{"n1", "first"}, {"n2", "second"}, {"n1", "first again"}, {"n3", "third"}});
    }
    // The fixture's rows as the list holds them; "n1" twice.
    const BankRowRef n1_{1, "n1"};
    const BankRowRef n2_{2, "n2"};
    const BankRowRef n1_again_{3, "n1"};
    const BankRowRef n3_{4, "n3"};
    const BankRowRef gone_{9, "gone"};
    store::testing::ScratchFolder folder_;
    QuestionBank bank_;
    store::ScriptedDialogs dialogs_;
};

// Each ticked row deletes its own bank row, never the other row of its
// number; a ticked row goes when its bank row was deleted (by it or by
// another ticked row showing the same bank row), a row whose bank row is
// not there stays, and so do unticked rows.
TEST_F(ListDeletionsWithBank, TickedRowsDeleteTheirOwnBankRows) {
    const auto removed = DeleteTickedRows(bank_, dialogs_, {n1_again_, gone_, n3_, n1_, n1_again_},
                                          {true, true, false, false, true});
    EXPECT_EQ(removed, (Rows{4, 0}));
    EXPECT_EQ(testing::CountRows(bank_), 3);
    EXPECT_TRUE(bank_.HasRow(n1_));
    EXPECT_FALSE(bank_.HasRow(n1_again_));
    EXPECT_EQ(DeleteCurrentRow(bank_, dialogs_, n3_), true);
    EXPECT_EQ(DeleteCurrentRow(bank_, dialogs_, n3_), false);
    EXPECT_TRUE(bank_.HasRow(n2_));
    EXPECT_TRUE(dialogs_.shown().empty());
}

// A list row of the same number as the row above deletes its own bank row;
// one that shows the very row above it again (a page listed twice) goes
// from the list only, so the question stays in the bank once.
TEST_F(ListDeletionsWithBank, DuplicateRowsDeleteOnlyTheirOwnCopies) {
    const auto removed = DeleteDuplicateRows(bank_, dialogs_, {n1_, n1_again_, n1_, n1_, n2_});
    EXPECT_EQ(removed, (Rows{3, 2, 1}));
    EXPECT_EQ(testing::CountRows(bank_), 3);
    EXPECT_TRUE(bank_.HasRow(n1_));
    EXPECT_FALSE(bank_.HasRow(n1_again_));
}

// Deletions the bank refuses are taken back together: the list keeps every
// row, a box says why, and the bank keeps every question.
TEST_F(ListDeletionsWithBank, DeletionsTheBankRefusesAreReportedAndTheListKeepsItsRows) {
    const std::string path = bank_.BankPath();
    const auto delete_all_three_ways = [&] {
        EXPECT_EQ(DeleteTickedRows(bank_, dialogs_, {n1_, n2_}, {true, true}), Rows{});
        EXPECT_EQ(DeleteCurrentRow(bank_, dialogs_, n3_), false);
        EXPECT_EQ(DeleteDuplicateRows(bank_, dialogs_, {n1_, n1_again_}), Rows{});
    };
    {
        testing::BankReader reader(path);
        delete_all_three_ways();
    }
    bank_.Close();
    {
        testing::ReadOnlyAccess read_only(path);
        ASSERT_TRUE(read_only.ReallyReadOnly());
        ASSERT_TRUE(bank_.Open(path));
        delete_all_three_ways();
        bank_.Close();
    }
    const std::string busy = "题目没有删除，" + BankFaultReason(BankFault::kBusy);
    const std::string read_only = "题目没有删除，" + BankFaultReason(BankFault::kReadOnly);
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{busy, busy, busy, read_only, read_only, read_only}));
    ASSERT_TRUE(bank_.Open(path));
    EXPECT_EQ(testing::CountRows(bank_), 4);
}

// After a saved question the bank is outside any transaction. The ticked
// rows are deleted last to first; the third meets the damage, and the two
// deleted before it come back: the bank and the list keep all three.
TEST_F(ListDeletionsWithBank, TickedRowsMeetingDamageAreAllKeptInTheBankAndTheList) {
    const std::string path = folder_.Path("damaged.tk");
    testing::MakeBankWithADamagedRow(path, {{"d2", "second"}, {"d3", "third"}}, "d1");
    ASSERT_TRUE(bank_.Open(path));
    ASSERT_TRUE(bank_.Commit());  // as 插入新题 leaves it

    const auto removed = DeleteTickedRows(bank_, dialogs_, {{3, "d1"}, {1, "d2"}, {2, "d3"}},
                                          {true, true, true});
    EXPECT_EQ(removed, Rows{});
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"题目没有删除，" + BankFaultReason(BankFault::kDamaged)});
    EXPECT_EQ(testing::CountRows(bank_), 3);
    bank_.Close();
    QuestionBank again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(testing::CountRows(again), 3);
    for (const char* number : {"d1", "d2", "d3"}) EXPECT_TRUE(testing::HasNumber(again, number)) << number;
}

// Another program that holds the bank, even for writing, is named as the
// cause; the table is not taken for closed.
TEST_F(ListDeletionsWithBank, AnotherProgramsLockIsNamedAsTheCause) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(bank_.BankPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(bank_.Commit());
    SetLockWaitObserver([](int) { return false; });
    EXPECT_EQ(DeleteTickedRows(bank_, dialogs_, {n2_}, {true}), std::nullopt);
    EXPECT_EQ(DeleteCurrentRow(bank_, dialogs_, n2_), std::nullopt);
    SetLockWaitObserver({});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const std::string busy = "题目没有删除，" + BankFaultReason(BankFault::kBusy);
    EXPECT_EQ(dialogs_.MessageTexts(), (std::vector<std::string>{busy, busy}));
    EXPECT_EQ(testing::CountRows(bank_), 4);
}

TEST_F(ListDeletionsWithBank, ABankWithoutItsTableIsReported) {
    ASSERT_TRUE(bank_.Execute("DROP TABLE t_question"));
    EXPECT_EQ(DeleteTickedRows(bank_, dialogs_, {n1_}, {true}), std::nullopt);
    EXPECT_EQ(DeleteCurrentRow(bank_, dialogs_, n1_), std::nullopt);
    EXPECT_EQ(DeleteDuplicateRows(bank_, dialogs_, {n1_, n1_again_}), std::nullopt);
    ASSERT_EQ(dialogs_.shown().size(), 3u);
    EXPECT_EQ(dialogs_.shown()[0].text, "当前数据库关闭，请重新打开！");
    EXPECT_EQ(dialogs_.shown()[0].caption, "错误！");
}

}  // namespace
}  // namespace qbforge
