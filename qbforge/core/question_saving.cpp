#include "core/question_saving.h"

#include <optional>
#include <utility>
#include <vector>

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
// read-only or a damaged file, a side file that is not used (named); the
// disk only when nothing more is known.
void ShowNotWritten(store::Dialogs& dialogs, const std::string& reason) {
    dialogs.Message("题目没有写入题库，" + reason, "保存失败！", store::box::kIconError);
}

void ShowRowNotFound(store::Dialogs& dialogs) {
    dialogs.Message(kWrongButtonText, kWrongButtonCaption, store::box::kIconQuestion);
}

void ShowDroppedKeyCharacters(store::Dialogs& dialogs, const StoredKey& key) {
    dialogs.Message(DroppedKeyCharactersText(key), kDroppedKeyCharactersCaption,
                    store::box::kIconInformation);
}

// Column names (this file's own, never a user's text) with their values.
using Columns = std::vector<std::pair<const char*, BankValue>>;

std::vector<BankValue> ValuesOf(const Columns& columns) {
    std::vector<BankValue> values;
    for (const auto& column : columns) values.push_back(column.second);
    return values;
}

std::string InsertStatement(const Columns& columns) {
    std::string names;
    std::string marks;
    for (const auto& column : columns) {
        names += names.empty() ? "" : ", ";
        names += column.first;
        marks += marks.empty() ? "?" : ", ?";
    }
    return "INSERT INTO t_question (" + names + ") VALUES (" + marks + ")";
}

std::string UpdateStatement(const Columns& columns) {
    std::string sets;
    for (const auto& column : columns) {
        sets += sets.empty() ? "" : ", ";
        sets += column.first;
        sets += " = ?";
    }
    return "UPDATE t_question SET " + sets + " WHERE rowid = ?";
}

// After a rewrite the row holds what was written, and the boxes show the
// draft: the next save compares with these.
void RememberWritten(QuestionAsLoaded& as_loaded, const EditedColumns& edited,
                     const QuestionDraft& draft, int type, const StoredKey& key,
                     std::string content) {
    LoadedQuestion& stored = as_loaded.stored;
    if (edited.type) stored.type = type;
    if (edited.key) {
        stored.key = key.key;
        stored.keycount = int64_t{key.keycount};
    }
    if (edited.title) stored.title = draft.title;
    if (edited.value) stored.value = int64_t{IntegerValue(draft.value)};
    if (edited.content) stored.content = std::move(content);
    if (edited.analysis) stored.analysis = draft.analysis;
    as_loaded.shown = draft;
    as_loaded.type = type;
    as_loaded.content_edited = false;
}

}  // namespace

SaveResult SaveQuestion(QuestionBank& bank, store::Dialogs& dialogs, QuestionDraft& draft,
                        int type, const std::string& body_outer_html, ChosenFiles& chosen,
                        bool insert, const BankRowRef& row_to_update,
                        QuestionAsLoaded* as_loaded) {
    SaveResult result;
    bank.Begin();
    bank.ClearFault();
    if (!bank.HasQuestionTable()) {
        ShowNotWritten(dialogs, bank.LastFaultReason());
        return result;
    }
    result.number = MakeQuestionNumber();
    if (insert || (as_loaded != nullptr && (as_loaded->stored.rowid != row_to_update.rowid ||
                                            as_loaded->stored.number != row_to_update.number))) {
        as_loaded = nullptr;
    }
    const EditedColumns edited = ColumnsEdited(as_loaded, draft, type);
    if (draft.trim_key && edited.key) draft.key = TrimSpaces(draft.key);

    std::string content;
    if (edited.content) {
        const std::optional<std::string> html = ExtractBodyInnerHtml(body_outer_html, dialogs);
        if (!html) {
            bank.Commit();
            return result;
        }
        const MayEmbedFile may_embed = chosen.AskingWith(dialogs);
        content = EmbedAttachments(EmbedImages(*html, may_embed), may_embed);
    }
    StoredKey key;
    if (edited.key) {
        key = NormaliseKey(type, draft.key, draft.option_count, draft.yes_checked);
        if (!key.dropped.empty()) {
            ShowDroppedKeyCharacters(dialogs, key);
            draft.key = key.key;
        }
    }

    // In the order the row is set.
    Columns columns;
    if (edited.type) columns.push_back({"type", int64_t{type}});
    if (edited.key) {
        columns.push_back({"key", key.key});
        columns.push_back({"keycount", int64_t{key.keycount}});
    }
    if (edited.title) columns.push_back({"title", draft.title});
    if (edited.value) columns.push_back({"value", int64_t{IntegerValue(draft.value)}});
    if (edited.any()) columns.push_back({"user", std::string("guest")});
    if (edited.content) columns.push_back({"content", Blob{content}});
    if (edited.analysis) columns.push_back({"other1", Blob{draft.analysis}});

    // The write lock is taken before the row is looked for, so that another
    // program's lock is waited for and, when it stays, named as the cause.
    if (!bank.BeginWriting()) {
        const std::string reason = bank.LastFaultReason();
        bank.Rollback();
        bank.Begin();
        ShowNotWritten(dialogs, reason);
        return result;
    }
    bool written = false;
    int64_t written_row = 0;
    if (insert) {
        columns.insert(columns.begin(), {"number", result.number});
        written = bank.Execute(InsertStatement(columns), ValuesOf(columns));
        written_row = bank.LastInsertRowid();
    } else {
        // The row the list row stands for, and no other row of its number.
        if (!bank.HasRow(row_to_update)) {
            const BankFault fault = bank.LastFault();
            const std::string reason = bank.LastFaultReason();
            bank.Rollback();
            bank.Begin();
            if (fault != BankFault::kNone) {
                ShowNotWritten(dialogs, reason);
            } else {
                ShowRowNotFound(dialogs);
            }
            return result;
        }
        written_row = row_to_update.rowid;
        std::vector<BankValue> values = ValuesOf(columns);
        values.push_back(written_row);
        // Nothing changed: the row holds the question as it stands.
        written = columns.empty() ||
                  (bank.Execute(UpdateStatement(columns), values) && bank.Changes() == 1);
    }
    // Only a committed row is saved: a COMMIT refused by another program's
    // lock or a read-only file leaves the row nowhere but in this
    // transaction, which is taken back so that no later COMMIT stores it
    // behind the teacher's back. The editor keeps the question.
    const bool committed = written && bank.Commit();
    if (!committed) {
        const std::string reason = bank.LastFaultReason();
        bank.Rollback();
        ShowNotWritten(dialogs, reason);
        return result;
    }
    if (!bank.HasRow({written_row, insert ? result.number : row_to_update.number})) {
        ShowNotWritten(dialogs, bank.LastFaultReason());
        return result;
    }
    result.rowid = written_row;
    if (as_loaded != nullptr) {
        RememberWritten(*as_loaded, edited, draft, type, key, std::move(content));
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
                          ChosenFiles& chosen, const BankRowRef& loaded,
                          QuestionAsLoaded* as_loaded) {
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs, store::box::kIconQuestion);
        return {};
    }
    if (loaded.number.empty()) {
        dialogs.Message("你是不是按错了按钮?", "修改个啥,插入吧!", store::box::kIconQuestion);
        return {};
    }
    if (!CheckAndDefault(draft, current_type, dialogs)) return {};
    if (!ConfirmUnstorableCharacters(dialogs, draft.unstorable)) return {};
    return SaveQuestion(bank, dialogs, draft, current_type, body_outer_html, chosen,
                        /*insert=*/false, loaded, as_loaded);
}

bool DeleteQuestion(QuestionBank& bank, store::Dialogs& dialogs, const BankRowRef& loaded) {
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs);
        return false;
    }
    if (loaded.number.empty()) {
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
    const bool found = writable && bank.HasRow(loaded);
    const bool deleted = found && bank.DeleteRow(loaded) && bank.Commit();
    const BankFault fault = bank.LastFault();
    const std::string reason = bank.LastFaultReason();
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
        ShowNotDeletedBox(dialogs, reason);
    }
    return false;
}

}  // namespace qbforge
