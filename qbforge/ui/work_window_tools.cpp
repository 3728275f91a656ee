// The work window's export group: export, statistics, encryption, about.
#include <functional>

#include "core/bank_dialogs.h"
#include "core/export_workflow.h"
#include "core/statistics.h"
#include "core/text_numbers.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "store/clock.h"
#include "ui/about_window.h"
#include "ui/boxes_over_busy_work.h"
#include "ui/encryption_window.h"
#include "ui/long_work.h"
#include "ui/work_window.h"

namespace qbforge {
namespace {

// The export's progress on the bar over the list, its notes in status-bar
// part 0.
// The window is repainted as the bar moves.
class ListExportProgress : public ExportProgress {
public:
    // The status callback decides where the notes go; StartExport sends them to status-bar part 0.
    ListExportProgress(ListGroup& lists, LongWork& work,
                       std::function<void(const QString&)> status)
        : lists_(lists), work_(work), status_(std::move(status)) {}
    // Shown from position 0; the maximum comes with the rows to write.
    void Show() override { lists_.ShowProgress(lists_.progress->maximum()); }
    // Sets the bar to `reached` out of `end`, then pumps so the window repaints.
    void Choosing(int64_t reached, int64_t end) override {
        lists_.SetProgress(reached, end);
        work_.Pump();
    }
    // Starts the bar again from zero with a new maximum, then pumps.
    void Restart(int64_t maximum) override {
        lists_.RestartProgress(maximum);
        work_.Pump();
    }
    // Moves the bar one step per row written.
    void Advance() override {
        lists_.AdvanceProgress();
        work_.Pump();
    }
    void Hide() override { lists_.HideProgress(); }
    // The text arrives as UTF-8 and is converted before it reaches the callback.
    void Status(const std::string& utf8_text) override {
        status_(QString::fromStdString(utf8_text));
    }

private:
    ListGroup& lists_;
    LongWork& work_;
    std::function<void(const QString&)> status_;
};

}  // namespace

void WorkWindow::UpdateExportCaptions() {
    session_.export_target.clear();
    exports->ShowTargetKind();
}

void WorkWindow::RandomScopeClicked() {
    // Counting happens only while the first count box reads 0, so counts already shown are kept.
    if (IntegerValue(platform::ToGbk(exports->random_counts[0]->text())) == 0) {
        CountQuestionsByType();
    }
}

void WorkWindow::StartExport() {
    ExportRequest request = exports->Request();
    request.search = search->Request();
    const QuestionList& list = *lists->list;
    // Only ticked rows are sent, in list order.
    for (int row = 0; row < list.RowCount(); ++row) {
        if (list.IsTicked(row)) {
            request.checked_rows.push_back(list.RowRef(row));
        }
    }
    ExportResult result;
    {
        LongWork work;
        BoxesOverBusyWork boxes(platform::GetDialogs());
        ListExportProgress progress(*lists, work,
                                    [this](const QString& text) { SetStatus(0, text); });
        result = qbforge::StartExport(session_.bank, boxes, request, session_.program_folder,
                                      session_.built_in_password, progress);
    }
    // The target is stored whatever the outcome was.
    session_.export_target = result.target;
    if (result.outcome == ExportOutcome::kNeedsBank) OpenQuestionBank();
}

void WorkWindow::CountQuestionsByType() {
    // With no bank open, one is chosen here. The append box is unticked, so the next query
    // replaces the list.
    if (!session_.bank.BankOpen()) {
        ShowNoBankBox(platform::GetDialogs());
        // The bank is opened, but no page is shown.
        if (!ChooseAndOpenBank()) return;
        search->append->setChecked(false);
    }
    LongBankWork work(session_.bank);
    // The fault is cleared first, so the check below sees only faults from this count.
    session_.bank.ClearFault();
    const std::optional<TypeCounts> counts = qbforge::CountQuestionsByType(session_.bank);
    if (!counts) {
        // Status-bar part 1 holds statistics or their failure; OpenBankDatabase empties it.
        SetStatus(1, QString::fromUtf8(kStatisticsFailedText));
        if (session_.bank.LastFault() != BankFault::kNone) {
            BoxesOverBusyWork boxes(platform::GetDialogs());
            ShowBankNotReadBox(boxes, session_.bank.LastFaultReason());
        }
        return;
    }
    for (size_t i = 0; i < exports->random_counts.size(); ++i) {
        // One box per type, filled from the counts in the same order.
        exports->random_counts[i]->setText(QString::number(counts->counts[i]));
    }
    SetStatus(1, QString::fromStdString(StatisticsStatusLine(*counts, store::CurrentClock().Now())));
}

void WorkWindow::CountQuestionsWithMessage() {
    // The message appears even when counting failed or no bank was chosen.
    CountQuestionsByType();
    platform::GetDialogs().Message(kStatisticsShownText, kStatisticsShownCaption,
                                   store::box::kIconInformation);
}

void WorkWindow::OpenEncryptionWindow() {
    // exec blocks until the window closes.
    EncryptionWindow window(session_.built_in_password, session_.program_folder, this);
    window.exec();
}

void WorkWindow::ShowAbout() {
    AboutWindow about(this);
    about.exec();
}

}  // namespace qbforge
