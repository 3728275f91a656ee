#pragma once
// Whole-bank operations of the work window: optimise (VACUUM), remove
// duplicate rows, merge another bank. The copies run with the other bank
// attached as new_db; a copy that fails leaves the open bank as it was and
// is reported.

#include <cstdint>
#include <functional>
#include <string>

#include "core/question_bank.h"
#include "store/dialogs.h"

namespace qbforge {

// What a long bank task tells a window while it runs, so that a bar moves
// and the window repaints; called often, from inside SQLite's work too.
class TaskProgress {
public:
    virtual ~TaskProgress() = default;
    // `done` of `total`; a total of 0 is work whose end cannot be told.
    virtual void Moved(int64_t /*done*/, int64_t /*total*/) {}
    // The work is over, before its closing box.
    virtual void Ended() {}
};

enum class BankTaskOutcome {
    kNeedsBank,  // no bank open: the guard box was shown; offer the open dialog
    kCancelled,  // the user said no or cancelled a dialog
    kDone,
    kFailed,     // reported in a box; the open bank is unchanged
};

// COMMIT, VACUUM, BEGIN, then "恭喜你，成功的完成了任务。": the teacher sees that
// the seconds of work have ended. VACUUM gives no rows to count: it runs on
// a thread of its own while `progress` moves with a total of 0
// (WorkWhileBeating); `progress` must not use the bank.
BankTaskOutcome OptimiseBank(QuestionBank& bank, store::Dialogs& dialogs,
                             TaskProgress* progress = nullptr);


// Keeps one row of every group of rows equal in all fourteen columns, the
// first in table order, where it stands. After "确认清除重复数据？" one pass
// over the table finds the others (rows compared only where their hashes
// meet) and they are deleted, all in one transaction that holds the write
// lock from before the pass: when any step fails it is rolled back, every
// row stays, and a box says so. `progress` sees the pass and then the
// deletions, and beats while the COMMIT writes. On success `refresh_list`
// runs before the closing box.
BankTaskOutcome RemoveBankDuplicates(QuestionBank& bank, store::Dialogs& dialogs,
                                     const std::function<void()>& refresh_list,
                                     TaskProgress* progress = nullptr);

// Copies the distinct rows of a bank chosen in the open dialog into the open
// one (rows already present are copied again). On success `refresh_list`
// runs; a bank that cannot be attached or copied (not a bank, other columns)
// is reported and nothing is copied.
BankTaskOutcome MergeOtherBank(QuestionBank& bank, store::Dialogs& dialogs,
                               const std::string& program_folder,
                               const std::function<void()>& refresh_list);

}  // namespace qbforge
