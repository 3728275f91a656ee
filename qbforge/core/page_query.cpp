#include "core/page_query.h"

#include "core/gbk_text.h"
#include "core/text_numbers.h"

namespace qbforge {
namespace {

// The row ids of one page, newest number first (rows with equal numbers in
// table order). The whole selection is sorted on the numbers alone, which
// stand at the start of each record, and the page is taken from the sorted
// run: a full sort is quicker than the bounded one SQL would keep for a
// large offset, and a bank of large questions is not read through for
// their other columns.
std::optional<std::vector<int64_t>> PageRows(QuestionBank& bank, const SqlCondition& condition,
                                             int64_t limit, int64_t offset) {
    auto sorted = bank.Prepare(
        "select rowid from [t_question] " + condition.sql + " order by number desc, rowid",
        condition.params);
    if (!sorted) return std::nullopt;
    std::vector<int64_t> rows;
    for (int64_t skipped = 0; skipped < offset && sorted->Step(); ++skipped) {
    }
    // A negative page size takes every row from the offset on.
    while ((limit < 0 || static_cast<int64_t>(rows.size()) < limit) && sorted->Step()) {
        rows.push_back(sorted->Int(0));
    }
    if (sorted->Failed()) return std::nullopt;
    return rows;
}

}  // namespace

PageResult QueryPage(QuestionBank& bank, const SearchRequest& search, std::string_view page_size,
                     int64_t offset) {
    bank.Begin();
    PageResult result;
    if (TrimSpaces(search.begin).empty()) return result;

    result.status = PageStatus::kFailed;
    const std::optional<int64_t> limit = WholeInteger(TrimSpaces(page_size));
    if (!limit) return result;
    const std::optional<std::vector<int64_t>> rows =
        PageRows(bank, BuildSearchCondition(search), *limit, offset);
    if (!rows) return result;
    auto row = bank.Prepare("select number, title, type from [t_question] where rowid = ?",
                            {int64_t{0}});
    if (!row) return result;
    for (int64_t rowid : *rows) {
        if (!row->Rebind({rowid}) || !row->Step()) continue;
        result.rows.push_back({row->Text(0), row->Text(1), row->Int(2)});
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
