// The work window's bank operations: open, create, guard, optimise, and the
// close that ends the program.
#include <QCloseEvent>

#include "core/bank_dialogs.h"
#include "core/bank_maintenance.h"
#include "core/text_numbers.h"
#include "core/unsaved_question.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "platform/wait_pumping.h"
#include "ui/boxes_over_busy_work.h"
#include "ui/list_task_progress.h"
#include "ui/long_work.h"
#include "ui/work_window.h"

namespace qbforge {

void WorkWindow::OpenQuestionBank() {
    if (!ChooseAndOpenBank()) return;
    search->append->setChecked(false);
    QueryPage();
}

bool WorkWindow::ChooseAndOpenBank() {
    const auto path = ChooseBankToOpen(platform::GetDialogs(), session_.program_folder);
    if (!path || path->empty() || !MayLeaveEditorContent()) return false;
    return OpenBankDatabase(*path);
}

bool WorkWindow::OpenBankDatabase(const std::string& path) {
    // A file chosen by mistake (no bank, damaged, held by another program)
    // is refused before anything changes: the bank open until now stays
    // open, and the editor, its boxes and the list stay as they were. The
    // program never needs a bank to run, so none of this ends it.
    if (!session_.bank.Open(path)) {
        ShowBankRefusedBox(platform::GetDialogs(), path, session_.bank.LastFaultReason());
        return false;
    }
    // The bank open until now was committed and closed, so nothing done in
    // it is lost.
    ShowBankCaption(path);
    session_.current_type = kSingleChoice;
    // Statistics, or the failure to count, belong to the bank they were
    // taken from.
    SetStatus(1, QString());
    // Only the editor's content goes with the bank; what was typed into the
    // boxes stays there, and stays unsaved.
    question_editor_->InitEditor();
    // The question loaded before belongs to the bank just closed. Its number
    // kept here would let 修改本题 overwrite a row that happens to carry the
    // same number in this bank (a copy, an import) with the emptied editor.
    editor->number->clear();
    if (IntegerValue(platform::ToGbk(lists->page_size->text())) < 10) lists->page_size->setText("10");
    session_.page_offset = 0;
    ClearListRows();
    return true;
}

void WorkWindow::CreateNewBank() {
    store::Dialogs& dialogs = platform::GetDialogs();
    const std::string path = CreateBankFile(dialogs, session_.program_folder);
    if (path.empty() || !AskToOpenNewBank(dialogs) || !MayLeaveEditorContent()) return;
    platform::ProcessPendingMessages();
    // The list stays empty until the user searches.
    OpenBankDatabase(path);
}

// Opening a bank empties the editor, but keeps the type, title, key, score
// and analysis boxes as they are: only content changed and not saved is lost,
// and goes only when the user agrees. Asked once the bank to open is known,
// so a cancelled dialog asks nothing.
bool WorkWindow::MayLeaveEditorContent() {
    return !question_editor_->ContentChanged() || AskToLeaveUnsavedQuestion(platform::GetDialogs());
}

// Closing loses everything the editor and its boxes hold.
bool WorkWindow::MayLeaveEditedQuestion() {
    return !EditorModified() || AskToLeaveUnsavedQuestion(platform::GetDialogs());
}

void WorkWindow::closeEvent(QCloseEvent* event) {
    if (MayLeaveEditedQuestion()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void WorkWindow::BankOpenGuard() {
    ShowNoBankBox(platform::GetDialogs());
    OpenQuestionBank();
}

// VACUUM rewrites the whole file: seconds for a large bank.
// The bar moves and the window repaints while it works.
void WorkWindow::OptimiseBank() {
    BankTaskOutcome outcome;
    {
        LongWork work;
        BoxesOverBusyWork boxes(platform::GetDialogs());
        ListTaskProgress progress(*lists, work);
        outcome = qbforge::OptimiseBank(session_.bank, boxes, &progress);
    }
    if (outcome == BankTaskOutcome::kNeedsBank) OpenQuestionBank();
}

}  // namespace qbforge
