#include "core/question_saving.h"

#include <optional>

#include "core/answer_key.h"
#include "core/bank_dialogs.h"
#include "core/editor_html.h"
#include "core/gbk_text.h"
#include "core/question_number.h"
#include "core/text_numbers.h"

namespace qbforge {
namespace {

constexpr const char* kWrongButtonText = "是不是点错了按钮?";
constexpr const char* kWrongButtonCaption = "可能有问题！";

// "题目没有写入题库，" and the cause: another program holding the bank, a
// read-only or a damaged file; the disk only when nothing more is known.
void ShowNotWritten(store::Dialogs& dialogs, BankFault fault) {
    dialogs.Message("题目没有写入题库，" + BankFaultReason(fault), "保存失败！",
                    store::box::kIconError);
}

void ShowRowNotFound(store::Dialogs& dialogs) {
    dialogs.Message(kWrongButtonText, kWrongButtonCaption, store::box::kIconQuestion);
}

}  // namespace

SaveResult SaveQuestion(QuestionBank& bank, store::Dialogs& dialogs, QuestionDraft& draft,
                        int type, const std::string& body_outer_html, ChosenFiles& chosen,
                        bool insert, const std::string& number_to_update) {
    SaveResult result;
    bank.Begin();
    bank.ClearFault();
    if (!bank.HasQuestionTable()) {
        ShowNotWritten(dialogs, bank.LastFault());
        return result;
    }
    result.number = MakeQuestionNumber();
    if (draft.trim_key) draft.key = TrimSpaces(draft.key);

    const std::optional<std::string> html = ExtractBodyInnerHtml(body_outer_html, dialogs);
    if (!html) {
        bank.Commit();
        return result;
    }
    const MayEmbedFile may_embed = chosen.AskingWith(dialogs);
    const std::string content = EmbedAttachments(EmbedImages(*html, may_embed), may_embed);
    const StoredKey key = NormaliseKey(type, draft.key, draft.option_count, draft.yes_checked);

    std::vector<BankValue> values = {int64_t{type},
                                     key.key,
                                     int64_t{key.keycount},
                                     draft.title,
                                     int64_t{IntegerValue(draft.value)},
                                     std::string("guest"),
                                     Blob{content},
                                     Blob{draft.analysis}};
    // The write lock is taken before the row is looked for, so that another
    // program's lock is waited for and, when it stays, named as the cause.
    if (!bank.BeginWriting()) {
        const BankFault fault = bank.LastFault();
        bank.Rollback();
        bank.Begin();
        ShowNotWritten(dialogs, fault);
        return result;
    }
    bool written = false;
    int64_t written_row = 0;
    if (insert) {
        values.insert(values.begin(), result.number);
        written = bank.Execute(
            "INSERT INTO t_question (number, type, key, keycount, title, value, user, content, "
            "other1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            values);
        written_row = bank.LastInsertRowid();
    } else {
        const std::optional<int64_t> row = bank.FindFirstRow(number_to_update);
        if (!row) {
            if (bank.LastFault() != BankFault::kNone) {
                ShowNotWritten(dialogs, bank.LastFault());
            } else {
                ShowRowNotFound(dialogs);
            }
            return result;
        }
        values.push_back(*row);
        written_row = *row;
        written = bank.Execute(
            "UPDATE t_question SET type = ?, key = ?, keycount = ?, title = ?, value = ?, "
            "user = ?, content = ?, other1 = ? WHERE rowid = ?",
            values) && bank.Changes() == 1;
    }
    // Only a committed row is saved: a COMMIT refused by another program's
    // lock or a read-only file leaves the row nowhere but in this
    // transaction, which is taken back so that no later COMMIT stores it
    // behind the teacher's back. The editor keeps the question.
    const bool committed = written && bank.Commit();
    if (!committed) {
        const BankFault fault = bank.LastFault();
        bank.Rollback();
        ShowNotWritten(dialogs, fault);
        return result;
    }
    if (!bank.HasRow(written_row, insert ? result.number : number_to_update)) {
        ShowNotWritten(dialogs, bank.LastFault());
        return result;
    }
    dialogs.Message("题目入库完毕！", "成功！", store::box::kIconInformation);
    result.outcome = SaveOutcome::kSaved;
    return result;
}

SaveResult InsertQuestion(QuestionBank& bank, store::Dialogs& dialogs, QuestionDraft& draft,
                          int& current_type, const std::string& body_outer_html,
                          ChosenFiles& chosen) {
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs);
        return {SaveOutcome::kNeedsBank, {}};
    }
    if (!CheckAndDefault(draft, current_type, dialogs)) return {};
    if (!ConfirmUnstorableCharacters(dialogs, draft.unstorable)) return {};
    return SaveQuestion(bank, dialogs, draft, current_type, body_outer_html, chosen,
                        /*insert=*/true);
}

SaveResult ModifyQuestion(QuestionBank& bank, store::Dialogs& dialogs, QuestionDraft& draft,
                          int& current_type, const std::string& body_outer_html,
                          ChosenFiles& chosen, const std::string& loaded_number) {
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs, store::box::kIconQuestion);
        return {};
    }
    if (loaded_number.empty()) {
        dialogs.Message("你是不是按错了按钮?", "修改个啥,插入吧!", store::box::kIconQuestion);
        return {};
    }
    if (!CheckAndDefault(draft, current_type, dialogs)) return {};
    if (!ConfirmUnstorableCharacters(dialogs, draft.unstorable)) return {};
    return SaveQuestion(bank, dialogs, draft, current_type, body_outer_html, chosen,
                        /*insert=*/false, loaded_number);
}

bool DeleteQuestion(QuestionBank& bank, store::Dialogs& dialogs,
                    const std::string& loaded_number) {
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs);
        return false;
    }
    if (loaded_number.empty()) {
        dialogs.Message("无数据可删除！");
        return false;
    }
    if (dialogs.Message("确认删除？", "慎重考虑", store::box::kYesNo) != store::answer::kYes) {
        return false;
    }
    // The deletion is committed at once rather than left for some later
    // operation: the bank is not held from other programs meanwhile, and a
    // deletion the file refuses is told now instead of being lost later.
    // Whatever happens, no read lock outlives the operation.
    bank.ClearFault();
    const bool writable = bank.BeginWriting();
    const bool found = writable && bank.FindFirstRow(loaded_number).has_value();
    const bool deleted = found && bank.DeleteFirstRow(loaded_number) && bank.Commit();
    const BankFault fault = bank.LastFault();
    if (found && !deleted) {
        bank.Rollback();
    } else {
        bank.Commit();
    }
    bank.Begin();
    if (deleted) return true;
    if (fault == BankFault::kNone && !found) {
        ShowRowNotFound(dialogs);
    } else {
        ShowNotDeletedBox(dialogs, fault);
    }
    return false;
}

}  // namespace qbforge
