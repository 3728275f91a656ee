/*
 * Tests the bank maintenance tasks (duplicate removal, merging another bank, optimising) and the
 * helper that runs a long call while this thread beats. Each MaintenanceTest starts from a fresh
 * bank of three rows, two of them equal, with TMPDIR pointing at the scratch folder. Scripted
 * dialogs supply the answers and files, and record every box shown. A counter stands in for the
 * view's refresh. Failing cases hold the file through another connection, or hand over damaged or
 * foreign files. They then check that the row count, the refresh count and the box text all show
 * that nothing changed.
 */
#include "core/bank_maintenance.h"
#include "core/work_while_beating.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include "bank_access.h"
#include "bank_fixture.h"
#include "store/file_bytes.h"
#include "store/process_temp_folder.h"
#include "store/scoped_env.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

using testing::CountRows;
using testing::FixtureRow;


class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // All three rows have number n1 and the other fields at their defaults; only the third
        // differs, by its title. So removal leaves 3 - 2 + 1 = 2 rows.
        testing::MakeBank(bank_, folder_.Path("main.tk"),
                          {{"n1", "same"}, {"n1", "same"}, {"n1", "other title"}});
    }

    store::testing::ScratchFolder folder_;
    // Declared after folder_, so it is built once the folder exists and undone before the folder
    // goes, since members are built in declaration order.
    store::ScopedEnv tmpdir_{"TMPDIR", folder_.path()};
    QuestionBank bank_;
    store::ScriptedDialogs dialogs_;
    int refreshed_ = 0;
    // Captures this, so each refresh the task asks for lands in refreshed_.
    std::function<void()> refresh_ = [this] { ++refreshed_; };
};

TEST_F(MaintenanceTest, DuplicateRemovalKeepsOneOfEachGroupOfEqualRows) {
    EXPECT_EQ(RemoveBankDuplicates(bank_, dialogs_, refresh_), BankTaskOutcome::kDone);
    EXPECT_EQ(CountRows(bank_), 2);
    EXPECT_EQ(refreshed_, 1);
    // No answer is queued, yet the task returns kDone, so the confirmation goes through; the
    // success box follows it.
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{"确认清除重复数据？", "恭喜你，成功的完成了任务。"}));
    // Nothing stays attached or open.
    EXPECT_TRUE(bank_.Execute("ATTACH ? AS new_db", {NativeText{folder_.Path("main.tk")}}));
}

TEST_F(MaintenanceTest, DuplicateRemovalAnsweredNoDoesNothing) {
    dialogs_.QueueAnswer(store::answer::kNo);
    EXPECT_EQ(RemoveBankDuplicates(bank_, dialogs_, refresh_), BankTaskOutcome::kCancelled);
    EXPECT_EQ(CountRows(bank_), 3);
}

// A row whose pages are damaged stops the pass: nothing is deleted, every
// row stays, and the box names the damage.
TEST_F(MaintenanceTest, DuplicateRemovalMeetingDamageKeepsEveryRow) {
    const std::string path = folder_.Path("damaged.tk");
    // Two equal d1 rows and then d2, whose content pages are broken. The bank holds 3 rows, and
    // the pass must reach d2's damage before anything is deleted.
    testing::MakeBankWithADamagedRow(path, {{"d1", "same"}, {"d1", "same"}}, "d2");
    // The fixture's bank switches to the damaged file; the counts below refer to it.
    ASSERT_TRUE(bank_.Open(path));
    EXPECT_EQ(RemoveBankDuplicates(bank_, dialogs_, refresh_), BankTaskOutcome::kFailed);
    EXPECT_EQ(dialogs_.MessageTexts().back(),
              "清除重复数据没有完成，题库中的题目都保留着。" + BankFaultReason(BankFault::kDamaged));
    EXPECT_EQ(refreshed_, 0);
    EXPECT_EQ(CountRows(bank_), 3);
}

TEST_F(MaintenanceTest, DuplicateRemovalKeepsEveryRowWhenItCannotBeCommitted) {
    // The temporary folder is made under the scratch folder. only_the_mark then shows the failed
    // task left none of its own files there.
    store::ProcessTempFolder temp("qbforge-test", folder_.path());
    ASSERT_FALSE(temp.path().empty());
    // The folder's own mark is all that may be in it.
    const auto only_the_mark = [&temp] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names == std::vector<std::string>{store::kMadeMark};
    };
    {
        // The reader's read lock lets the task work but not commit. The block ends the reader
        // before the checks, so the later Commit and the second run can succeed.
        testing::BankReader reader(bank_.BankPath());
        EXPECT_EQ(RemoveBankDuplicates(bank_, dialogs_, refresh_), BankTaskOutcome::kFailed);
    }
    EXPECT_EQ(dialogs_.MessageTexts().back(),
              "清除重复数据没有完成，题库中的题目都保留着。" + BankFaultReason(BankFault::kBusy));
    EXPECT_EQ(refreshed_, 0);
    EXPECT_TRUE(only_the_mark());
    // Nothing of the emptied table waits for a later COMMIT either.
    EXPECT_TRUE(bank_.Commit());
    EXPECT_EQ(CountRows(bank_), 3);
    EXPECT_EQ(RemoveBankDuplicates(bank_, dialogs_, refresh_), BankTaskOutcome::kDone);
    EXPECT_TRUE(only_the_mark());
}

TEST_F(MaintenanceTest, MergingTheSameBankTwiceAddsItsDistinctRowsEachTime) {
    // Two of the three rows are equal, so each merge adds 2 distinct rows and merges never compare
    // against rows already in the bank: 3 + 2 + 2 = 7.
    testing::MakeBankFile(folder_.Path("other.tk"), {{"o1", "a"}, {"o1", "a"}, {"o2", "b"}});
    dialogs_.QueueFile(folder_.Path("other.tk"));
    dialogs_.QueueFile(folder_.Path("other.tk"));
    EXPECT_EQ(MergeOtherBank(bank_, dialogs_, folder_.path(), refresh_),
              BankTaskOutcome::kDone);
    EXPECT_EQ(MergeOtherBank(bank_, dialogs_, folder_.path(), refresh_),
              BankTaskOutcome::kDone);
    EXPECT_EQ(CountRows(bank_), 3 + 2 + 2);
    EXPECT_EQ(refreshed_, 2);
    // No message box is shown, but shown() also records the two file dialogs, whose prompt is
    // checked.
    EXPECT_TRUE(dialogs_.MessageTexts().empty());
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[0].text, "打开考试库文件，把题目附加到此题库中：");
}

TEST_F(MaintenanceTest, AMergeThatCannotCopyIsReported) {
    // 4096 bytes of 'x' are not a SQLite file. The first merge takes this file, the second the
    // missing one, and the third the quoted path.
    store::testing::WriteFileBytes(folder_.Path("not a bank.tk"), std::string(4096, 'x'));
    const std::string quoted = folder_.Path("it's.tk");
    testing::MakeBankFile(quoted, {{"q1", "quoted path"}});
    dialogs_.QueueFile(folder_.Path("not a bank.tk"));
    dialogs_.QueueFile(folder_.Path("missing.tk"));
    dialogs_.QueueFile(quoted);
    EXPECT_EQ(MergeOtherBank(bank_, dialogs_, "", refresh_), BankTaskOutcome::kFailed);
    EXPECT_EQ(MergeOtherBank(bank_, dialogs_, "", refresh_), BankTaskOutcome::kFailed);
    EXPECT_EQ(CountRows(bank_), 3);
    EXPECT_EQ(dialogs_.MessageTexts().size(), 2u);
    EXPECT_EQ(dialogs_.shown().back().caption, "合并失败！");
    // A quote in the path is only a character of the name.
    EXPECT_EQ(MergeOtherBank(bank_, dialogs_, "", refresh_), BankTaskOutcome::kDone);
    EXPECT_EQ(CountRows(bank_), 4);
    // The file queue is empty now, which counts as no file chosen. refreshed_ stays 1, from the
    // one merge that succeeded.
    EXPECT_EQ(MergeOtherBank(bank_, dialogs_, "", refresh_), BankTaskOutcome::kCancelled);
    EXPECT_EQ(refreshed_, 1);
}

// Banks from elsewhere whose question table is someone's code: merging one
// must neither run it nor copy from it.
TEST_F(MaintenanceTest, AMergeOfABankWhoseTableIsCodeIsRefusedAtOnce) {
    // Both cases replace the template's t_question: one with a view that never ends, one with an
    // fts5 virtual table. Each merge must fail with the same single box.
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"endless recursive view",
         "DROP TABLE t_question; CREATE VIEW t_question AS WITH RECURSIVE r(n) AS (SELECT 1 "
         "UNION ALL SELECT n + 1 FROM r) SELECT n, n, 1, 4, 'A', 2, 't', 'guest', NULL, NULL, "
         "NULL, NULL, NULL, NULL FROM r"},
        {"virtual table",
         "DROP TABLE t_question; CREATE VIRTUAL TABLE t_question USING fts5(a, b, c, d, e, f, g, "
         "h, i, j, k, l, m, n)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.Path(std::string(c.name) + ".tk");
        ASSERT_TRUE(WriteBankTemplate(path));
        testing::RunOnFile(path, c.sql);
        // Cleared per case, so the message list holds only this case's box.
        dialogs_.Clear();
        dialogs_.QueueFile(path);
        EXPECT_EQ(MergeOtherBank(bank_, dialogs_, "", refresh_), BankTaskOutcome::kFailed);
        EXPECT_EQ(dialogs_.MessageTexts(),
                  std::vector<std::string>{"题库[" + path +
                                           "]的题目没有合并进来：它不是题库，或者它的题目表与本题库不同。"});
        EXPECT_EQ(CountRows(bank_), 3);
    }
    EXPECT_EQ(refreshed_, 0);
}

TEST_F(MaintenanceTest, OptimiseThatCannotRunSaysSo) {
    {
        // With the read lock held, optimising cannot finish, and the box gives the busy reason.
        testing::BankReader reader(bank_.BankPath());
        EXPECT_EQ(OptimiseBank(bank_, dialogs_), BankTaskOutcome::kFailed);
    }
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"题库没有优化，" + BankFaultReason(BankFault::kBusy)});
    EXPECT_EQ(CountRows(bank_), 3);
    EXPECT_EQ(OptimiseBank(bank_, dialogs_), BankTaskOutcome::kDone);
    EXPECT_EQ(dialogs_.MessageTexts().back(), "恭喜你，成功的完成了任务。");
}

TEST(Maintenance, WithoutABankTheGuardIsShown) {
    // A default-constructed bank has nothing open, so each task shows the same guard box. The
    // merge needs no refresh callback, hence {}.
    QuestionBank none;
    store::ScriptedDialogs dialogs;
    EXPECT_EQ(OptimiseBank(none, dialogs), BankTaskOutcome::kNeedsBank);
    EXPECT_EQ(MergeOtherBank(none, dialogs, "", {}), BankTaskOutcome::kNeedsBank);
    EXPECT_EQ(dialogs.MessageTexts(),
              (std::vector<std::string>{"你没有打开题库，请打开或新建一个！",
                                        "你没有打开题库，请打开或新建一个！"}));
}

// VACUUM gives no rows to count: while it runs the bar only shows that work
// goes on, it goes before the closing box, and the box says it is done.
TEST_F(MaintenanceTest, OptimiseEndsTheBarBeforeItSaysItIsDone) {
    // counted counts only moves with real numbers. boxes_before_end starts at 99, so the check
    // fails if Ended is never called; when Ended is called it records how many boxes came before
    // it.
    struct Moves : TaskProgress {
        explicit Moves(store::ScriptedDialogs& boxes) : boxes(boxes) {}
        void Moved(int64_t done, int64_t total) override {
            if (done != 0 || total != 0) ++counted;
        }
        void Ended() override { boxes_before_end = boxes.shown().size(); }
        store::ScriptedDialogs& boxes;
        int counted = 0;
        size_t boxes_before_end = 99;
    } progress(dialogs_);
    EXPECT_EQ(OptimiseBank(bank_, dialogs_, &progress), BankTaskOutcome::kDone);
    EXPECT_EQ(progress.counted, 0);
    EXPECT_EQ(progress.boxes_before_end, 0u);
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"恭喜你，成功的完成了任务。"});
    EXPECT_EQ(CountRows(bank_), 3);
    // The task leaves the bank inside a transaction, as it was before, so a second BEGIN fails.
    EXPECT_FALSE(bank_.Execute("BEGIN"));  // one is open already
}

// The long call runs elsewhere while this thread beats, until it ends: here
// the call waits for three beats, so it cannot end before them.
TEST(WorkWhileBeating, BeatsHereUntilTheWorkElsewhereHasEnded) {
    // The work blocks on this promise until the third beat sets it. So a result of 42 proves at
    // least three beats came first, and a differing thread id proves it ran elsewhere.
    std::promise<void> three_beats;
    int beats = 0;
    const std::thread::id here = std::this_thread::get_id();
    std::thread::id worked_on;
    const int result = WorkWhileBeating(
        [&] {
            worked_on = std::this_thread::get_id();
            three_beats.get_future().wait();
            return 42;
        },
        [&] {
            if (++beats == 3) three_beats.set_value();
        });
    EXPECT_EQ(result, 42);
    EXPECT_GE(beats, 3);
    EXPECT_NE(worked_on, here);

    // Without a beat the work runs here.
    EXPECT_EQ(WorkWhileBeating([&] { return std::this_thread::get_id(); }, {}), here);
}

}  // namespace
}  // namespace qbforge
