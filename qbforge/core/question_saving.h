#pragma once
// The editor's three buttons that change the bank: insert the edited
// question as a new row, rewrite the row of the loaded question, delete it.
// Boxes go through Dialogs; the work window updates its list and editor from
// the results.

#include <string>

#include "core/chosen_files.h"
#include "core/question_as_loaded.h"
#include "core/question_bank.h"
#include "core/question_draft.h"
#include "store/dialogs.h"

namespace qbforge {

enum class SaveOutcome {
    kNeedsBank,  // no bank open: the guard box was shown; offer the open dialog
    kStopped,    // a check, the editor's HTML or the bank stopped it (box shown)
    kSaved,      // the row is written and committed
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::kStopped;
    // LastSavedNumber: the number made by this save (written by an insert).
    std::string number;
    // The row written: the new row of an insert, the rewritten one of an
    // update.
    int64_t rowid = 0;
};

// SaveQuestion: begins a transaction, makes a new number, takes the content
// from the editor body's outerHTML with local files embedded (those in
// `chosen`, and others only after the box asks), normalises
// key and keycount by `type`, writes the row (insert, or update of the row
// `row_to_update` while it still holds its number) and commits. "题目入库完毕！" on
// success; a row that cannot be written is reported and gives kStopped, so
// the question is never shown as saved. `draft.key` is trimmed in place when
// the trim box is ticked, and becomes the stored key when a multiple-choice
// key lost characters that name no option (a box says which).
// An update of the question `as_loaded` holds writes only the columns whose
// boxes (or content) differ from it, and on success `as_loaded` follows
// what was written; it is not looked at for an insert or another row.
SaveResult SaveQuestion(QuestionBank& bank, store::Dialogs& dialogs, QuestionDraft& draft,
                        int type, const std::string& body_outer_html, ChosenFiles& chosen,
                        bool insert, const BankRowRef& row_to_update = {},
                        QuestionAsLoaded* as_loaded = nullptr);

// InsertQuestion: guard, checks and defaults, the box about characters the
// plain-text boxes cannot keep (draft.unstorable; going back stops), then
// SaveQuestion(insert).
SaveResult InsertQuestion(QuestionBank& bank, store::Dialogs& dialogs, QuestionDraft& draft,
                          int& current_type, const std::string& body_outer_html,
                          ChosenFiles& chosen);

// ModifyQuestion: "你没有打开题库" (no open dialog) or "你是不是按错了按钮?" when no
// question is loaded (an empty number), then checks and defaults, the box
// about characters the plain-text boxes cannot keep, and
// SaveQuestion(update) of the loaded row.
SaveResult ModifyQuestion(QuestionBank& bank, store::Dialogs& dialogs, QuestionDraft& draft,
                          int& current_type, const std::string& body_outer_html,
                          ChosenFiles& chosen, const BankRowRef& loaded,
                          QuestionAsLoaded* as_loaded = nullptr);

// DeleteQuestion: after "确认删除？" the loaded row (and no other row of its
// number) is deleted and committed. True when it was deleted.
bool DeleteQuestion(QuestionBank& bank, store::Dialogs& dialogs, const BankRowRef& loaded);

}  // namespace qbforge
