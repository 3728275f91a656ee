#include "core/bank_maintenance.h"

#include "core/bank_dialogs.h"
#include "core/bank_template.h"
#include "store/process_temp_folder.h"
#include "store/temp_file_name.h"

namespace qbforge {

BankTaskOutcome OptimiseBank(QuestionBank& bank, store::Dialogs& dialogs) {
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs);
        return BankTaskOutcome::kNeedsBank;
    }
    // VACUUM runs only outside a transaction; a COMMIT that fails would make
    // it fail too, and the teacher would take the bank as optimised.
    bank.ClearFault();
    const bool optimised = bank.Commit() && bank.Execute("VACUUM");
    bank.Begin();
    if (!optimised) {
        dialogs.Message("题库没有优化，" + BankFaultReason(bank.LastFault()), "失败！",
                        store::box::kIconError);
        return BankTaskOutcome::kFailed;
    }
    return BankTaskOutcome::kDone;
}

BankTaskOutcome RemoveBankDuplicates(QuestionBank& bank, store::Dialogs& dialogs,
                                     const std::function<void()>& refresh_list) {
    if (dialogs.Message("确认清除重复数据？", "慎重考虑！", store::box::kYesNo) !=
        store::answer::kYes) {
        return BankTaskOutcome::kCancelled;
    }
    const std::string temporary = store::MakeTempFileName();
    bank.ClearFault();
    const bool copied =
        WriteBankTemplate(temporary) &&
        bank.WithAttachedBank(temporary, [&bank] {
            if (!bank.Execute("insert into new_db.t_question  select distinct * from t_question")) {
                return false;
            }
            const int64_t distinct_rows = bank.Changes();
            return bank.Execute("delete from t_question") &&
                   bank.Execute("insert into t_question select distinct * from new_db.t_question") &&
                   bank.Changes() == distinct_rows;
        }) == QuestionBank::CopyResult::kCommitted;
    // The distinct rows are back in the bank, or the bank kept its own.
    store::RemoveTempFile(temporary);
    if (!copied) {
        const BankFault fault = bank.LastFault();
        dialogs.Message("清除重复数据没有完成，题库中的题目都保留着。" +
                            (fault == BankFault::kNone ? std::string() : BankFaultReason(fault)),
                        "失败！", store::box::kIconError);
        return BankTaskOutcome::kFailed;
    }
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
    const bool copied = bank.WithAttachedBank(*path, [&bank] {
        return bank.Execute("insert into t_question  select distinct * from new_db.t_question ");
    }) == QuestionBank::CopyResult::kCommitted;
    if (!copied) {
        // A copy refused for other columns leaves no fault worth naming.
        const BankFault fault = bank.LastFault();
        const bool other_bank_wrong = fault == BankFault::kNotABank || fault == BankFault::kNone ||
                                      fault == BankFault::kOther;
        dialogs.Message("题库[" + *path + "]的题目没有合并进来：" +
                            (other_bank_wrong ? std::string("它不是题库，或者它的题目表与本题库不同。")
                                              : BankFaultReason(fault)),
                        "合并失败！", store::box::kIconError);
        return BankTaskOutcome::kFailed;
    }
    if (refresh_list) refresh_list();
    return BankTaskOutcome::kDone;
}

}  // namespace qbforge
