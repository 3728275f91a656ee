// The work window's question list: page queries, paging, sorting and the
// list menu.
#include <QApplication>

#include "core/bank_maintenance.h"
#include "core/library_import.h"
#include "core/list_deletions.h"
#include "core/bank_dialogs.h"
#include "core/page_query.h"
#include "core/text_numbers.h"
#include "platform/busy_pointer.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "ui/boxes_over_busy_work.h"
#include "ui/list_task_progress.h"
#include "ui/long_work.h"
#include "ui/work_window.h"

namespace qbforge {
namespace {

// Reads the page-size box the way OpenBankDatabase reads it: as GBK text turned into a number by
// IntegerValue.
int64_t PageSizeValue(const QLineEdit& box) { return IntegerValue(platform::ToGbk(box.text())); }

// Paging goes by the rows of the whole table, counted once for as long as
// the bank stays as it is; a count takes a moment on a large bank, so the
// busy pointer shows before it starts.
int64_t TableRows(QuestionBank& bank, KeptSearch& kept) {
    LongBankWork work(bank);
    work.Pump();
    // A count that gives no value is taken as an empty table of 0 rows.
    return kept.TableRows(bank).value_or(0);
}

}  // namespace

void WorkWindow::ClearListRows() { lists->list->ClearRows(); }

void WorkWindow::QueryPage() {
    // Without an open bank, the guard shows its box and opens one. A successful open runs
    // QueryPage again itself through OpenQuestionBank, so this call ends here.
    if (!session_.bank.BankOpen()) {
        BankOpenGuard();
        return;
    }
    // Held until the call returns, so the busy state covers both the query and the filling of the
    // list.
    LongBankWork work(session_.bank);
    // The kept search is the same object TableRows counts through, so paging and the page shown go
    // by the same search.
    const PageResult page = qbforge::QueryPage(session_.bank, search->Request(),
                                               platform::ToGbk(lists->page_size->text()),
                                               session_.page_offset, &session_.kept_search);
    // A query that did not run leaves the list with the rows it already had.
    if (page.status == PageStatus::kNotRun) return;
    // Rows are cleared before any failure is reported, so a failed read empties the list unless
    // the append box is ticked.
    if (!search->append->isChecked()) ClearListRows();
    // Only a failure with a recorded bank fault shows a box. A failure without one falls through
    // and shows whatever rows the page holds.
    if (page.status == PageStatus::kFailed && session_.bank.LastFault() != BankFault::kNone) {
        BoxesOverBusyWork boxes(platform::GetDialogs());
        ShowBankNotReadBox(boxes, session_.bank.LastFaultReason());
        return;
    }
    lists->ShowProgress(static_cast<int64_t>(page.rows.size()));
    for (const ListRow& row : page.rows) {
        // Rows from a query come ticked; rows added by saving or by import come unticked.
        lists->list->AppendRow(row, /*ticked=*/true);
        lists->AdvanceProgress();
    }
    lists->HideProgress();
}

void WorkWindow::FirstPage() {
    session_.page_offset = 0;
    QueryPage();
}

void WorkWindow::PreviousPage() {
    // An empty offset leaves both the offset and the list unchanged.
    const auto offset = PreviousPageOffset(session_.page_offset, PageSizeValue(*lists->page_size));
    if (!offset) return;
    session_.page_offset = *offset;
    QueryPage();
}

void WorkWindow::NextPage() {
    // Moving forward needs the table's row count, so this may count the table first.
    const auto offset = NextPageOffset(session_.page_offset, PageSizeValue(*lists->page_size),
                                       TableRows(session_.bank, session_.kept_search));
    if (!offset) return;
    session_.page_offset = *offset;
    QueryPage();
}

void WorkWindow::LastPage() {
    // Unlike the previous and next moves, this always runs a query.
    session_.page_offset =
        LastPageOffset(PageSizeValue(*lists->page_size), TableRows(session_.bank, session_.kept_search));
    QueryPage();
}

void WorkWindow::RefreshFirstPage() {
    // The page replaces the list; the offset is left as it was.
    search->append->setChecked(false);
    QueryPage();
}

void WorkWindow::SortByColumn(int column) {
    if (!lists->sort_enabled->isChecked()) return;
    // Each click reverses the direction of the click before it.
    session_.sort_ascending = !session_.sort_ascending;
    platform::BusyPointer busy;
    lists->list->SortRows(column, lists->SelectedSortKind(), session_.sort_ascending);
}

void WorkWindow::ListMenuCommand(ListMenuItem item) {
    QuestionList& list = *lists->list;
    store::Dialogs& dialogs = platform::GetDialogs();
    QuestionBank& bank = session_.bank;
    // An empty result means the bank step gave no answer, and the list keeps every row.
    auto remove_rows = [&list](const std::optional<std::vector<size_t>>& rows) {
        if (rows) list.RemoveRowsHighestFirst(*rows);
    };
    // What changes the bank can take seconds on a large one (a deletion may
    // wait for another program's lock; the duplicate removal and the merge
    // copy the table): it runs as long work. The open dialog a missing bank needs comes
    // after it.
    switch (item) {
        case ListMenuItem::kTickAll:
            list.TickAll(true);
            break;
        case ListMenuItem::kUntickAll:
            list.TickAll(false);
            break;
        case ListMenuItem::kInvertTicks:
            list.InvertTicks();
            break;
        case ListMenuItem::kRemoveTickedRows:
            // Counting down means a removal shifts only rows that have already been checked.
            for (int row = list.RowCount() - 1; row >= 0; --row) {
                if (list.IsTicked(row)) list.RemoveRow(row);
            }
            break;
        case ListMenuItem::kDeleteTickedRows:
            // The Delete items change the bank first and then drop from the list only the rows it
            // reports. The Remove items touch only the list.
            remove_rows(AsLongWork(dialogs, [&](store::Dialogs& boxes) {
                return DeleteTickedRows(bank, boxes, list.RowRefs(), list.Ticked());
            }));
            break;
        case ListMenuItem::kRemoveCurrentRow:
            list.RemoveRow(list.CurrentRow());
            break;
        case ListMenuItem::kDeleteCurrentRow: {
            const int row = list.CurrentRow();
            if (row < 0) break;
            const auto deleted = AsLongWork(dialogs, [&](store::Dialogs& boxes) {
                return DeleteCurrentRow(bank, boxes, list.RowRef(row));
            });
            // The row goes only when the long work gave a result and that result was true.
            if (deleted && *deleted) list.RemoveRow(row);
            break;
        }
        case ListMenuItem::kRemoveListDuplicates:
            list.RemoveRowsHighestFirst(ListDuplicateRows(list.Numbers()));
            break;
        case ListMenuItem::kDeleteListDuplicates:
            remove_rows(AsLongWork(dialogs, [&](store::Dialogs& boxes) {
                return DeleteDuplicateRows(bank, boxes, list.RowRefs());
            }));
            break;
        case ListMenuItem::kRemoveBankDuplicates: {
            BankTaskOutcome outcome;
            {
                LongWork work;
                BoxesOverBusyWork boxes(dialogs);
                ListTaskProgress progress(*lists, work);
                outcome = RemoveBankDuplicates(
                    bank, boxes,
                    [this] {
                        // Clearing first empties the list even when the append box is ticked, so
                        // the re-query shows only rows left in the bank.
                        ClearListRows();
                        QueryPage();
                    },
                    &progress);
            }
            if (outcome == BankTaskOutcome::kNeedsBank) OpenQuestionBank();
            break;
        }
        case ListMenuItem::kImportExamLibrary: {
            ImportResult result;
            {
                LongWork work;
                BoxesOverBusyWork boxes(dialogs);
                result = ImportExamLibrary(bank, boxes, session_.program_folder,
                                           session_.built_in_password, [&work] { work.Pump(); });
                // Each row goes on top, so the last row imported ends up first.
                for (const ListRow& row : result.rows) list.InsertRowAtTop(row, /*ticked=*/false);
            }
            if (result.outcome == ImportOutcome::kNeedsBank) OpenQuestionBank();
            break;
        }
        case ListMenuItem::kMergeOtherBank: {
            const auto outcome = AsLongBankWork(bank, dialogs, [&](store::Dialogs& boxes) {
                return MergeOtherBank(bank, boxes, session_.program_folder,
                                      [this] { RefreshFirstPage(); });
            });
            if (outcome == BankTaskOutcome::kNeedsBank) OpenQuestionBank();
            break;
        }
    }
}

}  // namespace qbforge
