/*
 * Runs the work window's whole-bank tasks on a bank that normally sits inside an open transaction.
 * Each task clears the bank's fault, commits or rolls back that transaction around its own work,
 * and calls Begin again on every path that gets that far, so that later edits find a transaction
 * open. Long SQLite steps run through WorkWhileBeating with a beat on a bar whose end cannot be
 * told. Failures end in a box whose reason comes from the bank's last fault.
 */
#include "core/bank_maintenance.h"

#include "core/bank_dialogs.h"
#include "core/export_rows.h"
#include "core/work_while_beating.h"

namespace qbforge {

namespace {

// A long call's beat on a bar whose end cannot be told.
std::function<void()> BeatOf(TaskProgress* progress) {
    // With no progress object the beat is empty, which BankHeartbeat accepts and then installs no
    // handler.
    if (progress == nullptr) return {};
    // A total of 0 marks work whose end cannot be told, so the bar only shows movement.
    return [progress] { progress->Moved(0, 0); };
}

// The duplicates deleted one by one inside the caller's transaction; false
// at the first that fails.
bool DeleteRows(QuestionBank& bank, const std::vector<int64_t>& rows, TaskProgress* progress) {
    // The statement is compiled once with a placeholder rowid and rebound for each row.
    auto remove = bank.Prepare("delete from t_question where rowid = ?", {int64_t{0}});
    if (!remove) return false;
    const auto total = static_cast<int64_t>(rows.size());
    for (int64_t done = 0; done < total; ++done) {
        if (!remove->Rebind({rows[static_cast<size_t>(done)]}) || !remove->Run()) {
            // Records the failed step's fault so that the caller's box can name it.
            bank.NoteLastError();
            return false;
        }
        // For three rows the bar sees 1 of 3, 2 of 3, then 3 of 3.
        if (progress) progress->Moved(done + 1, total);
    }
    return true;
}

}  // namespace

BankTaskOutcome OptimiseBank(QuestionBank& bank, store::Dialogs& dialogs,
                             TaskProgress* progress) {
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs);
        return BankTaskOutcome::kNeedsBank;
    }
    // VACUUM runs only outside a transaction; a COMMIT that fails would make
    // it fail too, and the teacher would take the bank as optimised.
    bank.ClearFault();
    bool optimised = bank.Commit();
    if (optimised) {
        optimised = WorkWhileBeating([&bank] { return bank.Execute("VACUUM"); },
                                     BeatOf(progress));
    }
    // Runs whether or not VACUUM succeeded, so the window always gets its transaction back.
    bank.Begin();
    if (progress) progress->Ended();
    if (!optimised) {
        dialogs.Message("题库没有优化，" + BankFaultReason(bank.LastFault()), "失败！",
                        store::box::kIconError);
        return BankTaskOutcome::kFailed;
    }
    dialogs.Message("恭喜你，成功的完成了任务。", "恭喜！", store::box::kIconInformation);
    return BankTaskOutcome::kDone;
}

BankTaskOutcome RemoveBankDuplicates(QuestionBank& bank, store::Dialogs& dialogs,
                                     const std::function<void()>& refresh_list,
                                     TaskProgress* progress) {
    if (dialogs.Message("确认清除重复数据？", "慎重考虑！", store::box::kYesNo) !=
        store::answer::kYes) {
        return BankTaskOutcome::kCancelled;
    }
    bank.ClearFault();
    // No other program may write between the pass and the deletions.
    bool removed = bank.BeginWriting();
    if (removed) {
        const std::optional<std::vector<int64_t>> duplicates =
            DuplicateRows(bank, [progress](int64_t reached, int64_t end) {
                if (progress) progress->Moved(reached, end);
            });
        // A failed pass records its own fault; DeleteRows records its own in the same way.
        if (!duplicates) bank.NoteLastError();
        removed = duplicates && DeleteRows(bank, *duplicates, progress) &&
                  WorkWhileBeating([&bank] { return bank.Commit(); }, BeatOf(progress));
    }
    if (progress) progress->Ended();
    if (!removed) {
        // The fault is read before the rollback, so the box names the step that failed.
        const BankFault fault = bank.LastFault();
        bank.Rollback();
        bank.Begin();
        // With no recorded fault the box shows only its first sentence.
        dialogs.Message("清除重复数据没有完成，题库中的题目都保留着。" +
                            (fault == BankFault::kNone ? std::string() : BankFaultReason(fault)),
                        "失败！", store::box::kIconError);
        return BankTaskOutcome::kFailed;
    }
    bank.Begin();
    if (refresh_list) refresh_list();
    dialogs.Message("恭喜你，成功的完成了任务。", "恭喜！", store::box::kIconInformation);
    return BankTaskOutcome::kDone;
}

BankTaskOutcome MergeOtherBank(QuestionBank& bank, store::Dialogs& dialogs,
                               const std::string& program_folder,
                               const std::function<void()>& refresh_list) {
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs);
        return BankTaskOutcome::kNeedsBank;
    }
    const auto path = dialogs.OpenFile({"打开考试库文件，把题目附加到此题库中：",
                                        "题库文件（*.tk）|*.tk|*.*|*.*", "tk", program_folder, ""});
    if (!path) return BankTaskOutcome::kCancelled;
    bank.ClearFault();
    // Only a committed copy counts; any other result from WithAttachedBank is treated as a
    // failure.
    const bool copied = bank.WithAttachedBank(*path, [&bank] {
        // "distinct" removes duplicates only within the other bank, and columns are matched by
        // position, so that bank's table must have the same columns in the same order.
        return bank.Execute("insert into t_question  select distinct * from new_db.t_question ");
    }) == QuestionBank::CopyResult::kCommitted;
    if (!copied) {
        // A copy refused for other columns leaves no fault worth naming.
        const BankFault fault = bank.LastFault();
        // These three faults all point at the other file rather than at the open bank, so the box
        // blames that file.
        const bool other_bank_wrong = fault == BankFault::kNotABank || fault == BankFault::kNone ||
                                      fault == BankFault::kOther;
        dialogs.Message("题库[" + *path + "]的题目没有合并进来：" +
                            (other_bank_wrong ? std::string("它不是题库，或者它的题目表与本题库不同。")
                                              : BankFaultReason(fault)),
                        "合并失败！", store::box::kIconError);
        return BankTaskOutcome::kFailed;
    }
    // Unlike the other two tasks, a merge that succeeds shows no closing box.
    if (refresh_list) refresh_list();
    return BankTaskOutcome::kDone;
}

}  // namespace qbforge
