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
};

// SaveQuestion: begins a transaction, makes a new number, takes the content
// from the editor body's outerHTML with local files embedded (those in
// `chosen`, and others only after the box asks), normalises
// key and keycount by `type`, writes the row (insert, or update of the first
// row whose number is `number_to_update`) and commits. "题目入库完毕！" on
// success; a row that cannot be written is reported and gives kStopped, so
// the question is never shown as saved. `draft.key` is trimmed in place when
// the trim box is ticked, and becomes the stored key when a multiple-choice
// key lost characters that name no option (a box says which).
// An update of the question `as_loaded` holds writes only the columns whose
// boxes (or content) differ from it, and on success `as_loaded` follows
// what was written; it is not looked at for an insert or another number.
SaveResult SaveQuestion(QuestionBank& bank, store::Dialogs& dialogs, QuestionDraft& draft,
                        int type, const std::string& body_outer_html, ChosenFiles& chosen,
                        bool insert, const std::string& number_to_update = {},
                        QuestionAsLoaded* as_loaded = nullptr);

// InsertQuestion: guard, checks and defaults, the box about characters the
// plain-text boxes cannot keep (draft.unstorable; going back stops), then
// SaveQuestion(insert).
SaveResult InsertQuestion(QuestionBank& bank, store::Dialogs& dialogs, QuestionDraft& draft,
                          int& current_type, const std::string& body_outer_html,
                          ChosenFiles& chosen);

// ModifyQuestion: "你没有打开题库" (no open dialog) or "你是不是按错了按钮?" when no
// question is loaded, then checks and defaults, the box about characters the
// plain-text boxes cannot keep, and SaveQuestion(update).
SaveResult ModifyQuestion(QuestionBank& bank, store::Dialogs& dialogs, QuestionDraft& draft,
                          int& current_type, const std::string& body_outer_html,
                          ChosenFiles& chosen, const std::string& loaded_number,
                          QuestionAsLoaded* as_loaded = nullptr);

// DeleteQuestion: after "确认删除？" the first row with the loaded number is
// deleted inside the open transaction (committed by the next operation).
// True when a row was deleted.
bool DeleteQuestion(QuestionBank& bank, store::Dialogs& dialogs,
                    const std::string& loaded_number);

}  // namespace qbforge
