// The work window's bank operations: open, create, guard, optimise.
#include <QCoreApplication>

#include "core/bank_dialogs.h"
#include "core/bank_maintenance.h"
#include "core/text_numbers.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "platform/wait_pumping.h"
#include "ui/work_window.h"

namespace qbforge {

void WorkWindow::OpenQuestionBank() {
    if (!ChooseAndOpenBank()) return;
    search->append->setChecked(false);
    QueryPage();
}

bool WorkWindow::ChooseAndOpenBank() {
    const auto path = ChooseBankToOpen(platform::GetDialogs(), session_.program_folder);
    if (!path || path->empty()) return false;
    ShowBankCaption(*path);
    return OpenBankDatabase(*path);
}

bool WorkWindow::OpenBankDatabase(const std::string& path) {
    session_.current_type = kSingleChoice;
    // The bank open until now is committed and closed first, so nothing done
    // in it is lost.
    if (!session_.bank.Open(path)) {
        ShowBankOpenFailedBox(platform::GetDialogs());
        QCoreApplication::exit(0);
        return false;
    }
    question_editor_->InitEditor();
    editor->ResetEdited();
    if (IntegerValue(platform::ToGbk(lists->page_size->text())) < 10) lists->page_size->setText("10");
    session_.page_offset = 0;
    ClearListRows();
    return true;
}

void WorkWindow::CreateNewBank() {
    store::Dialogs& dialogs = platform::GetDialogs();
    const std::string path = CreateBankFile(dialogs, session_.program_folder);
    if (path.empty() || !AskToOpenNewBank(dialogs)) return;
    platform::ProcessPendingMessages();
    ShowBankCaption(path);
    // The list stays empty until the user searches.
    OpenBankDatabase(path);
}

void WorkWindow::BankOpenGuard() {
    ShowNoBankBox(platform::GetDialogs());
    OpenQuestionBank();
}

void WorkWindow::OptimiseBank() {
    if (qbforge::OptimiseBank(session_.bank, platform::GetDialogs()) == BankTaskOutcome::kNeedsBank) {
        OpenQuestionBank();
    }
}

}  // namespace qbforge
