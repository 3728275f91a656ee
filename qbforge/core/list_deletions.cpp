#include "core/list_deletions.h"

#include <algorithm>
#include <functional>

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
bool DeleteWhileWritable(QuestionBank& bank, const std::string& number) {
    return bank.LastFault() == BankFault::kNone && bank.DeleteFirstRow(number);
}

// Walks the list from its second row: a row equal to the one above it is
// offered to `remove`; when that agrees it goes and the row moving into its
// place is tested again.
std::vector<size_t> WalkDuplicates(const std::vector<std::string>& numbers,
                                   const std::function<bool(const std::string&)>& remove) {
    std::vector<size_t> rows(numbers.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    std::vector<size_t> removed;
    size_t i = 1;
    while (i < rows.size()) {
        const std::string& number = numbers[rows[i]];
        if (number == numbers[rows[i - 1]] && remove(number)) {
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
                                                    const std::vector<std::string>& numbers,
                                                    const std::vector<bool>& ticked) {
    if (!ReachTable(bank, dialogs)) return std::nullopt;
    std::vector<size_t> removed;
    const bool committed = DeleteTogether(bank, dialogs, [&] {
        for (size_t i = std::min(numbers.size(), ticked.size()); i-- > 0;) {
            if (ticked[i] && DeleteWhileWritable(bank, numbers[i])) removed.push_back(i);
        }
    });
    if (!committed) removed.clear();
    return removed;
}

std::optional<bool> DeleteCurrentRow(QuestionBank& bank, store::Dialogs& dialogs,
                                     const std::string& number) {
    if (!ReachTable(bank, dialogs)) return std::nullopt;
    bool deleted = false;
    const bool committed =
        DeleteTogether(bank, dialogs, [&] { deleted = DeleteWhileWritable(bank, number); });
    return committed && deleted;
}

std::optional<size_t> RowOfDeletedQuestion(const std::vector<std::string>& numbers, int current_row,
                                           const std::string& number) {
    if (current_row < 0 || numbers.empty()) return std::nullopt;
    for (size_t row = std::min(static_cast<size_t>(current_row), numbers.size() - 1) + 1; row-- > 0;) {
        if (numbers[row] == number) return row;
    }
    return std::nullopt;
}

std::vector<size_t> ListDuplicateRows(const std::vector<std::string>& numbers) {
    return WalkDuplicates(numbers, [](const std::string&) { return true; });
}

std::optional<std::vector<size_t>> DeleteDuplicateRows(QuestionBank& bank,
                                                       store::Dialogs& dialogs,
                                                       const std::vector<std::string>& numbers) {
    if (!ReachTable(bank, dialogs)) return std::nullopt;
    std::vector<size_t> removed;
    const bool committed = DeleteTogether(bank, dialogs, [&] {
        removed = WalkDuplicates(numbers, [&bank](const std::string& number) {
            return DeleteWhileWritable(bank, number);
        });
    });
    if (!committed) removed.clear();
    return removed;
}

}  // namespace qbforge
