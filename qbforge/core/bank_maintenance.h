#pragma once
// Whole-bank operations of the work window: optimise (VACUUM), remove
// duplicate rows, merge another bank. The copies run with the other bank
// attached as new_db; a copy that fails leaves the open bank as it was and
// is reported.

#include <functional>
#include <string>

#include "core/question_bank.h"
#include "store/dialogs.h"

namespace qbforge {

enum class BankTaskOutcome {
    kNeedsBank,  // no bank open: the guard box was shown; offer the open dialog
    kCancelled,  // the user said no or cancelled a dialog
    kDone,
    kFailed,     // reported in a box; the open bank is unchanged
};

// COMMIT, VACUUM, BEGIN; no box.
BankTaskOutcome OptimiseBank(QuestionBank& bank, store::Dialogs& dialogs);

// Keeps one row of every group of rows equal in all fourteen columns. After
// "确认清除重复数据？" the distinct rows go into a new temporary bank, the table
// is emptied and refilled from there, all in one transaction: when any step
// fails the transaction is rolled back, every row stays, and a box says so.
// On success `refresh_list` runs before the closing box.
BankTaskOutcome RemoveBankDuplicates(QuestionBank& bank, store::Dialogs& dialogs,
                                     const std::function<void()>& refresh_list);

// Copies the distinct rows of a bank chosen in the open dialog into the open
// one (rows already present are copied again). On success `refresh_list`
// runs; a bank that cannot be attached or copied (not a bank, other columns)
// is reported and nothing is copied.
BankTaskOutcome MergeOtherBank(QuestionBank& bank, store::Dialogs& dialogs,
                               const std::string& program_folder,
                               const std::function<void()>& refresh_list);

}  // namespace qbforge
