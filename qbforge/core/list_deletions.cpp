#include "core/list_deletions.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "core/bank_dialogs.h"

namespace qbforge {
namespace {

bool ReachTable(QuestionBank& bank, store::Dialogs& dialogs) {
    bank.ClearFault();
    if (bank.HasQuestionTable()) return true;
    // A table that is there but cannot be read now (another program's lock,
    // damage) is told as such; only a missing one means reopening.
    const BankFault fault = bank.LastFault();
    if (fault != BankFault::kOther && fault != BankFault::kNone) {
        ShowNotDeletedBox(dialogs, bank.LastFaultReason());
    } else {
        dialogs.Message("当前数据库关闭，请重新打开！", "错误！", store::box::kIconError);
    }
    return false;
}

// COMMIT, BEGIN after the deletions. When one of them or the COMMIT failed
// (read-only, damaged, another program holds the bank) they are all taken
// back and a box says so: false, and the list keeps every row.
bool CommitDeletions(QuestionBank& bank, store::Dialogs& dialogs) {
    const bool committed = bank.LastFault() == BankFault::kNone && bank.Commit();
    const std::string reason = bank.LastFaultReason();
    if (!committed) bank.Rollback();
    bank.Begin();
    if (committed) return true;
    ShowNotDeletedBox(dialogs, reason);
    return false;
}

// The deletions of one menu command in one transaction that holds the
// write lock from its start, whatever state the bank was left in (after a
// saved question it is outside any transaction): all of them are committed,
// or none, so the list and the bank never part.
bool DeleteTogether(QuestionBank& bank, store::Dialogs& dialogs,
                    const std::function<void()>& deletions) {
    if (bank.BeginWriting()) deletions();
    return CommitDeletions(bank, dialogs);
}

// A deletion once the bank refused one is not tried: every try would wait
// out the lock again, and all of them are taken back anyway.
bool DeleteWhileWritable(QuestionBank& bank, const BankRowRef& row) {
    return bank.LastFault() == BankFault::kNone && bank.DeleteRow(row);
}

// Walks the list from its second row: a row whose number equals the one
// above it is offered to `remove` (by their indexes); when that agrees it
// goes and the row moving into its place is tested again.
std::vector<size_t> WalkDuplicates(const std::vector<std::string>& numbers,
                                   const std::function<bool(size_t row, size_t above)>& remove) {
    std::vector<size_t> rows(numbers.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    std::vector<size_t> removed;
    size_t i = 1;
    while (i < rows.size()) {
        if (numbers[rows[i]] == numbers[rows[i - 1]] && remove(rows[i], rows[i - 1])) {
            removed.push_back(rows[i]);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    std::sort(removed.rbegin(), removed.rend());
    return removed;
}

}  // namespace

std::optional<std::vector<size_t>> DeleteTickedRows(QuestionBank& bank, store::Dialogs& dialogs,
                                                    const std::vector<BankRowRef>& rows,
                                                    const std::vector<bool>& ticked) {
    if (!ReachTable(bank, dialogs)) return std::nullopt;
    const size_t count = std::min(rows.size(), ticked.size());
    // The number each deleted row id held: a row id is deleted once.
    std::unordered_map<int64_t, std::string> deleted;
    const bool committed = DeleteTogether(bank, dialogs, [&] {
        for (size_t i = count; i-- > 0;) {
            if (ticked[i] && DeleteWhileWritable(bank, rows[i])) {
                deleted.emplace(rows[i].rowid, rows[i].number);
            }
        }
    });
    std::vector<size_t> removed;
    if (!committed) return removed;
    for (size_t i = count; i-- > 0;) {
        const auto found = deleted.find(rows[i].rowid);
        if (ticked[i] && found != deleted.end() && found->second == rows[i].number) {
            removed.push_back(i);
        }
    }
    return removed;
}

std::optional<bool> DeleteCurrentRow(QuestionBank& bank, store::Dialogs& dialogs,
                                     const BankRowRef& row) {
    if (!ReachTable(bank, dialogs)) return std::nullopt;
    bool deleted = false;
    const bool committed =
        DeleteTogether(bank, dialogs, [&] { deleted = DeleteWhileWritable(bank, row); });
    return committed && deleted;
}

std::optional<size_t> RowOfDeletedQuestion(const std::vector<BankRowRef>& rows, int current_row,
                                           const BankRowRef& deleted) {
    if (current_row < 0 || rows.empty()) return std::nullopt;
    for (size_t row = std::min(static_cast<size_t>(current_row), rows.size() - 1) + 1; row-- > 0;) {
        if (rows[row] == deleted) return row;
    }
    return std::nullopt;
}

std::vector<size_t> ListDuplicateRows(const std::vector<std::string>& numbers) {
    return WalkDuplicates(numbers, [](size_t, size_t) { return true; });
}

std::optional<std::vector<size_t>> DeleteDuplicateRows(QuestionBank& bank,
                                                       store::Dialogs& dialogs,
                                                       const std::vector<BankRowRef>& rows) {
    if (!ReachTable(bank, dialogs)) return std::nullopt;
    std::vector<std::string> numbers;
    for (const BankRowRef& row : rows) numbers.push_back(row.number);
    std::vector<size_t> removed;
    const bool committed = DeleteTogether(bank, dialogs, [&] {
        removed = WalkDuplicates(numbers, [&](size_t row, size_t above) {
            return rows[row] == rows[above] || DeleteWhileWritable(bank, rows[row]);
        });
    });
    if (!committed) removed.clear();
    return removed;
}

}  // namespace qbforge
