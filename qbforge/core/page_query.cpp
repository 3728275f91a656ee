#include "core/page_query.h"

#include <algorithm>

#include "core/gbk_text.h"
#include "core/text_numbers.h"

namespace qbforge {
namespace {

// The row ids of the whole selection, newest number first (rows with equal
// numbers in table order). Only the numbers, which stand at the start of
// each record, are sorted, so a bank of large questions is not read through
// for their other columns.
std::optional<std::vector<int64_t>> SortedRows(QuestionBank& bank, const SqlCondition& condition) {
    auto sorted = bank.Prepare(
        "select rowid from [t_question] " + condition.sql + " order by number desc, rowid",
        condition.params);
    if (!sorted) return std::nullopt;
    std::vector<int64_t> rows;
    while (sorted->Step()) rows.push_back(sorted->Int(0));
    if (sorted->Failed()) return std::nullopt;
    return rows;
}

}  // namespace

const std::vector<int64_t>* KeptSearch::Rows(QuestionBank& bank, const SqlCondition& condition) {
    const QuestionBank::Stamp stamp = bank.ChangeStamp();
    if (kept_ && stamp == stamp_ && condition == condition_) return &rows_;
    kept_ = false;
    ++searches_;
    std::optional<std::vector<int64_t>> rows = SortedRows(bank, condition);
    if (!rows) return nullptr;
    rows_ = std::move(*rows);
    condition_ = condition;
    stamp_ = stamp;
    kept_ = true;
    return &rows_;
}

std::optional<int64_t> KeptSearch::TableRows(QuestionBank& bank) {
    const QuestionBank::Stamp stamp = bank.ChangeStamp();
    if (table_rows_ && stamp == counted_stamp_) return table_rows_;
    ++counts_;
    table_rows_ = bank.RowCount();
    counted_stamp_ = stamp;
    return table_rows_;
}

PageResult QueryPage(QuestionBank& bank, const SearchRequest& search, std::string_view page_size,
                     int64_t offset, KeptSearch* kept) {
    bank.ClearFault();
    bank.Begin();
    PageResult result;
    if (TrimSpaces(search.begin).empty()) return result;

    result.status = PageStatus::kFailed;
    const std::optional<int64_t> limit = WholeInteger(TrimSpaces(page_size));
    if (!limit) return result;
    KeptSearch once;
    const std::vector<int64_t>* rows =
        (kept != nullptr ? *kept : once).Rows(bank, BuildSearchCondition(search));
    if (rows == nullptr) return result;
    const size_t first = static_cast<size_t>(std::clamp<int64_t>(
        offset, 0, static_cast<int64_t>(rows->size())));
    // A negative page size takes every row from the offset on.
    const size_t count = *limit < 0 ? rows->size() - first
                                    : std::min(rows->size() - first, static_cast<size_t>(*limit));
    auto row = bank.Prepare("select number, title, type from [t_question] where rowid = ?",
                            {int64_t{0}});
    if (!row) return result;
    for (size_t i = first; i < first + count; ++i) {
        const int64_t rowid = (*rows)[i];
        if (!row->Rebind({rowid}) || !row->Step()) {
            // The search found the row in this same read of the bank; a row
            // that cannot be read now is damage, and a page without it would
            // pass for the whole page.
            if (!row->Failed()) bank.NoteDamage();
            result.rows.clear();
            return result;
        }
        result.rows.push_back({row->Text(0), row->Text(1), row->Int(2), rowid});
    }
    row.reset();
    bank.Commit();
    bank.Begin();
    result.status = PageStatus::kRows;
    return result;
}

std::optional<int64_t> PreviousPageOffset(int64_t offset, int64_t n) {
    if (offset <= 0) return std::nullopt;
    return offset - n;
}

std::optional<int64_t> NextPageOffset(int64_t offset, int64_t n, int64_t total) {
    if (offset >= total) return std::nullopt;
    return offset + n;
}

int64_t LastPageOffset(int64_t n, int64_t total) { return total - n; }

}  // namespace qbforge
