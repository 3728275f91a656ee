// Duplicate removal in one pass keeps exactly the rows the grouping queries
// kept: "min(rowid) ... group by" every column, in the order of those first
// rows. Each test keeps that query as its reference, over a bank whose rows
// differ in one column at a time, in NULL against empty, in integer against
// real, in text against blob, and in a column compared without case.

#include "core/distinct_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bank_fixture.h"
#include "core/bank_maintenance.h"
#include "core/export_rows.h"
#include "core/question_types.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

using Rows = std::vector<int64_t>;

constexpr const char* kColumns[] = {"number", "content", "type",  "keycount", "key",
                                    "value",  "title",   "user",  "text1",    "text2",
                                    "text3",  "other1",  "other2", "other3"};

// A row of every column, and values a column can hold that other rows' equal
// or differ from in one way only.
std::vector<BankValue> BaseRow() {
    return {std::string("n1"), Blob{"<P>content</P>"}, int64_t{1}, int64_t{4}, std::string("A"),
            2.5, std::string("title"), std::string("guest"), std::string("t1"), std::string("t2"),
            std::string("t3"), Blob{"analysis"}, Blob{""}, BankValue()};
}

void Insert(QuestionBank& bank, const std::vector<BankValue>& row) {
    std::string sql = "insert into t_question (";
    std::string marks;
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        sql += std::string(i ? ", " : "") + kColumns[i];
        marks += i ? ", ?" : "?";
    }
    ASSERT_TRUE(bank.Execute(sql + ") values (" + marks + ")", row)) << sql;
}

// Rows that are equal, and rows that differ from the base in exactly one
// column, each of them twice, in an order that mixes the groups.
void FillWithNearDuplicates(QuestionBank& bank) {
    const std::vector<BankValue> base = BaseRow();
    Insert(bank, base);
    std::vector<std::vector<BankValue>> variants;
    for (size_t column = 0; column < base.size(); ++column) {
        std::vector<BankValue> changed = base;
        changed[column] = column == 2 ? BankValue(int64_t{2}) : BankValue(std::string("other"));
        variants.push_back(changed);
    }
    // NULL, empty text and empty blob are three values.
    for (const BankValue& value : {BankValue(), BankValue(std::string()), BankValue(Blob{""})}) {
        std::vector<BankValue> changed = base;
        changed[8] = value;
        variants.push_back(changed);
        changed[13] = value;
        variants.push_back(changed);
    }
    // In a column of no affinity: 3 and 3.0 are one value, "3" and the blob
    // "3" two others; 0.0 and -0.0 are one value.
    for (const BankValue& value : {BankValue(int64_t{3}), BankValue(3.0), BankValue(std::string("3")),
                                   BankValue(Blob{"3"}), BankValue(0.0), BankValue(-0.0)}) {
        std::vector<BankValue> changed = base;
        changed[12] = value;
        variants.push_back(changed);
    }
    // A long content, stored over many pages, and the same with its last
    // byte changed.
    std::vector<BankValue> long_row = base;
    long_row[1] = Blob{std::string(50000, 'x') + "a"};
    variants.push_back(long_row);
    long_row[1] = Blob{std::string(50000, 'x') + "b"};
    variants.push_back(long_row);
    // Rows of other types, for the random scope.
    for (const int type : {kMultipleChoice, kTrueFalse, kFillIn, kSubjective, 4}) {
        std::vector<BankValue> changed = base;
        changed[2] = int64_t{type};
        variants.push_back(changed);
    }
    for (const auto& variant : variants) Insert(bank, variant);
    Insert(bank, base);
    for (auto v = variants.rbegin(); v != variants.rend(); ++v) Insert(bank, *v);
    ASSERT_TRUE(bank.Commit());
    bank.Begin();
}

std::string AllColumnNames(QuestionBank& bank) {
    auto columns = bank.Prepare("select * from t_question limit 0");
    std::string list;
    for (int i = 0; columns && i < columns->ColumnCount(); ++i) {
        list += std::string(i ? ", " : "") + "[" + columns->ColumnName(i) + "]";
    }
    return list;
}

// The grouping query duplicate removal ran before.
Rows FormerFirstRows(QuestionBank& bank, const SqlCondition& condition) {
    auto rows = bank.Prepare("select min(rowid) as first_row from t_question " + condition.sql +
                                 " group by " + AllColumnNames(bank) + " order by first_row",
                             condition.params);
    Rows ids;
    while (rows && rows->Step()) ids.push_back(rows->Int(0));
    EXPECT_TRUE(rows && !rows->Failed());
    return ids;
}

Rows AllRows(QuestionBank& bank) {
    auto rows = bank.Prepare("select rowid from t_question order by rowid");
    Rows ids;
    while (rows && rows->Step()) ids.push_back(rows->Int(0));
    return ids;
}

class DistinctRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::MakeBank(bank_, folder_.Path("near.tk"), {});
        FillWithNearDuplicates(bank_);
    }

    store::testing::ScratchFolder folder_;
    QuestionBank bank_;
};

TEST_F(DistinctRowsTest, SearchAndAllScopesKeepTheRowsTheGroupingKept) {
    const SqlCondition conditions[] = {
        {},
        {"where type = ?", {int64_t{1}}},
        {"where title like ?", {std::string("%t%")}},
        {"where number = ?", {std::string("none")}},
    };
    for (const SqlCondition& condition : conditions) {
        const Rows former = FormerFirstRows(bank_, condition);
        EXPECT_EQ(RowsWhere(bank_, condition, true, {}), former) << condition.sql;
    }
    // Copies went, and the near copies stayed.
    const size_t groups = FormerFirstRows(bank_, {}).size();
    EXPECT_LT(groups, AllRows(bank_).size());
    EXPECT_GT(groups, 25u);
}

TEST_F(DistinctRowsTest, RandomCandidatesKeepEachTypesFirstRows) {
    const auto candidates = RandomCandidates(bank_, true, {});
    ASSERT_TRUE(candidates);
    for (size_t i = 0; i < kQuestionTypes.size(); ++i) {
        EXPECT_EQ((*candidates)[i],
                  FormerFirstRows(bank_, {"where type = ?", {int64_t{kQuestionTypes[i]}}}))
            << "type " << kQuestionTypes[i];
    }
}

TEST_F(DistinctRowsTest, DuplicatesAreEveryRowButTheFirstOfItsGroup) {
    const Rows firsts = FormerFirstRows(bank_, {});
    Rows others;
    for (const int64_t row : AllRows(bank_)) {
        if (!std::binary_search(firsts.begin(), firsts.end(), row)) others.push_back(row);
    }
    EXPECT_EQ(DuplicateRows(bank_, {}), others);
    EXPECT_FALSE(others.empty());
}

// Clearing the bank's duplicates leaves the rows "select distinct *" gave,
// in their order, where they stood.
TEST_F(DistinctRowsTest, ClearingDuplicatesLeavesTheDistinctRowsInPlace) {
    const Rows firsts = FormerFirstRows(bank_, {});
    store::ScriptedDialogs dialogs;
    struct Moves : TaskProgress {
        void Moved(int64_t done, int64_t total) override { moves.emplace_back(done, total); }
        void Ended() override { ended = true; }
        std::vector<std::pair<int64_t, int64_t>> moves;
        bool ended = false;
    } progress;
    EXPECT_EQ(RemoveBankDuplicates(bank_, dialogs, {}, &progress), BankTaskOutcome::kDone);
    EXPECT_EQ(AllRows(bank_), firsts);
    EXPECT_EQ(FormerFirstRows(bank_, {}), firsts);
    EXPECT_TRUE(progress.ended);
    ASSERT_FALSE(progress.moves.empty());
    EXPECT_EQ(progress.moves.back().first, progress.moves.back().second);
}

// A bank from elsewhere whose title compares without case: "Title" and
// "title" are one group for SQLite, and for the pass.
TEST(DistinctRowsCollationTest, AColumnComparedWithoutCaseGroupsAsSqliteDoes) {
    store::testing::ScratchFolder folder;
    QuestionBank bank;
    testing::MakeBank(bank, folder.Path("nocase.tk"), {});
    ASSERT_TRUE(bank.Execute("drop table t_question"));
    ASSERT_TRUE(bank.Execute(
        "CREATE TABLE t_question (number TEXT(19), content BLOB, type INTEGER, keycount INTEGER, "
        "key TEXT(500), value NUMERIC, title TEXT(250) COLLATE NOCASE, user TEXT(20), text1 "
        "TEXT(500), text2 TEXT(500), text3 TEXT(500), other1 BLOB, other2 BLOB, other3 BLOB)"));
    std::vector<BankValue> row = BaseRow();
    for (const char* title : {"Title", "title", "other", "TITLE", "Other", "third"}) {
        row[6] = std::string(title);
        Insert(bank, row);
    }
    ASSERT_TRUE(bank.Commit());
    bank.Begin();
    const Rows former = FormerFirstRows(bank, {});
    EXPECT_EQ(former, (Rows{1, 3, 6}));
    EXPECT_EQ(RowsWhere(bank, {}, true, {}), former);
    EXPECT_EQ(DuplicateRows(bank, {}), (Rows{2, 4, 5}));
}

}  // namespace
}  // namespace qbforge
