// The windows are pumped from inside long statements on the bank, and the
// bank takes no other work while they are.
#include "core/bank_work_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "bank_fixture.h"
#include "core/page_query.h"
#include "core/statistics.h"
#include "store/scratch_folder.h"

namespace qbforge {
namespace {

using std::chrono::milliseconds;

class WorkPump : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<testing::FixtureRow> rows;
        for (int i = 0; i < 400; ++i) {
            rows.push_back({"n" + std::to_string(i), "题目" + std::to_string(i), 1 + 2 * (i % 2),
                            std::string(300, 'c')});
        }
        testing::MakeBank(bank_, folder_.Path("b.tk"), rows);
        testing::MakeBankFile(folder_.Path("other.tk"), {{"m1", "另一个题库"}});
    }
    // A statement that runs many SQLite instructions: every row read.
    std::optional<TypeCounts> LongCount() { return CountQuestionsByType(bank_); }

    store::testing::ScratchFolder folder_{"work_pump"};
    QuestionBank bank_;
};

TEST_F(WorkPump, PumpsInsideALongStatementWhileTheBankRefusesEverythingElse) {
    int pumps = 0;
    bool statement_refused = false;
    bool open_refused = false;
    BankFault fault_inside = BankFault::kNone;
    std::optional<TypeCounts> counts;
    {
        BankWorkPump pump(
            bank_,
            [&] {
                ++pumps;
                // What a click handled during the pump would do.
                statement_refused = !bank_.Prepare("SELECT count(*) FROM t_question");
                fault_inside = bank_.LastFault();
                open_refused = !bank_.Open(folder_.Path("other.tk"));
                bank_.Commit();
                bank_.Close();
            },
            milliseconds(0));
        counts = LongCount();
    }
    EXPECT_GT(pumps, 0);
    EXPECT_TRUE(statement_refused);
    EXPECT_TRUE(open_refused);
    EXPECT_EQ(fault_inside, BankFault::kBusy);
    // The work itself went on undisturbed, on the bank it started on.
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->total, 400);
    EXPECT_EQ(counts->counts[0], 200);
    EXPECT_EQ(bank_.BankPath(), folder_.Path("b.tk"));
    EXPECT_TRUE(bank_.IsConnected());

    // Gone with the pump: the bank works again, and nothing is pumped.
    const int pumps_after = pumps;
    EXPECT_TRUE(LongCount());
    EXPECT_EQ(pumps, pumps_after);
}

TEST_F(WorkPump, PumpsNoMoreOftenThanItsInterval) {
    int pumps = 0;
    {
        BankWorkPump pump(bank_, [&] { ++pumps; }, milliseconds(3600 * 1000));
        ASSERT_TRUE(LongCount());
    }
    EXPECT_EQ(pumps, 0);
}

TEST_F(WorkPump, AnInnerPumpHandsTheHandlerBack) {
    int outer_pumps = 0;
    int inner_pumps = 0;
    BankWorkPump outer(bank_, [&] { ++outer_pumps; }, milliseconds(0));
    {
        BankWorkPump inner(bank_, [&] { ++inner_pumps; }, milliseconds(0));
        ASSERT_TRUE(LongCount());
    }
    EXPECT_GT(inner_pumps, 0);
    EXPECT_EQ(outer_pumps, 0);
    ASSERT_TRUE(LongCount());
    EXPECT_GT(outer_pumps, 0);
}

}  // namespace
}  // namespace qbforge
