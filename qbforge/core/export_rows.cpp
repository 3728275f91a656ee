#include "core/export_rows.h"

#include <string_view>

#include "core/distinct_rows.h"
#include "core/question_types.h"

namespace qbforge {
namespace {

// How many rows a pass reads between two reports of its progress.
constexpr int64_t kRowsBetweenReports = 64;

// The last row id of the table: where a pass in row id order ends.
int64_t LastRowId(QuestionBank& bank) {
    auto last = bank.Prepare("select max(rowid) from t_question");
    return last && last->Step() ? last->Int(0) : 0;
}

// Steps `rows` to its end, handing each row to `take` and reporting the
// row id of column 0 as the pass's progress. False when a step failed or
// `take` said the row could not be taken.
template <typename Take>
bool Pass(BankStatement& rows, int64_t end, const PassProgress& progress, Take take) {
    int64_t since_report = 0;
    while (rows.Step()) {
        if (!take(rows)) return false;
        if (++since_report == kRowsBetweenReports) {
            since_report = 0;
            if (progress) progress(rows.Int(0), end);
        }
    }
    if (rows.Failed()) return false;
    if (progress) progress(end, end);
    return true;
}

}  // namespace

std::optional<std::vector<int64_t>> RowsStillListed(QuestionBank& bank,
                                                    const std::vector<BankRowRef>& listed,
                                                    const PassProgress& progress) {
    auto held = bank.Prepare("select 1 from t_question where rowid = ? and number = ?",
                             {int64_t{0}, std::string()});
    if (!held) return std::nullopt;
    const auto end = static_cast<int64_t>(listed.size());
    std::vector<int64_t> rows;
    for (int64_t i = 0; i < end; ++i) {
        const BankRowRef& row = listed[static_cast<size_t>(i)];
        if (!held->Rebind({row.rowid, row.number})) return std::nullopt;
        if (held->Step()) {
            rows.push_back(row.rowid);
        } else if (held->Failed()) {
            return std::nullopt;
        }
        if (progress && (i + 1) % kRowsBetweenReports == 0) progress(i + 1, end);
    }
    if (progress) progress(end, end);
    return rows;
}

std::optional<std::array<std::vector<int64_t>, 5>> RandomCandidates(QuestionBank& bank,
                                                                    bool distinct,
                                                                    const PassProgress& progress) {
    // The type's position in kQuestionTypes, by the comparison "type = t"
    // makes; NULL for rows of no question type. Equal rows have equal types,
    // so a row of no question type needs no comparing.
    std::string which_type = "case";
    std::vector<BankValue> params;
    for (size_t i = 0; i < kQuestionTypes.size(); ++i) {
        which_type += " when type = ? then " + std::to_string(i);
        params.push_back(int64_t{kQuestionTypes[i]});
    }
    which_type += " end";
    std::optional<DistinctRows> equal_rows;
    if (distinct && !(equal_rows = DistinctRows::Of(bank))) return std::nullopt;
    // Only duplicate removal needs the rows' content.
    auto rows = bank.Prepare("select rowid, " + which_type + (distinct ? ", *" : "") +
                                 " from t_question order by rowid",
                             params);
    if (!rows) return std::nullopt;
    std::array<std::vector<int64_t>, 5> candidates;
    const bool read = Pass(*rows, LastRowId(bank), progress, [&](const BankStatement& row) {
        if (row.IsNull(1)) return true;
        if (equal_rows) {
            const std::optional<bool> first = equal_rows->IsFirst(row, 2, row.Int(0));
            if (!first) return false;
            if (!*first) return true;
        }
        candidates[static_cast<size_t>(row.Int(1))].push_back(row.Int(0));
        return true;
    });
    if (!read) return std::nullopt;
    return candidates;
}

std::optional<std::vector<int64_t>> RowsWhere(QuestionBank& bank, const SqlCondition& condition,
                                              bool distinct, const PassProgress& progress) {
    // Every row comes with whether the condition takes it ("is true" as
    // "where" decides), so that the progress moves also over long runs of
    // rows a search does not take.
    constexpr std::string_view kWhere = "where ";
    const std::string takes =
        condition.sql.empty() ? "1" : "(" + condition.sql.substr(kWhere.size()) + ") is true";
    auto rows = bank.Prepare("select rowid, " + takes + " from t_question order by rowid",
                             condition.params);
    std::optional<DistinctRows> equal_rows;
    if (distinct && !(equal_rows = DistinctRows::Of(bank))) return std::nullopt;
    // With duplicate removal a row taken is read whole.
    auto whole = bank.Prepare("select * from t_question where rowid = ?", {int64_t{0}});
    if (!rows || !whole) return std::nullopt;
    std::vector<int64_t> chosen;
    const bool read = Pass(*rows, LastRowId(bank), progress, [&](const BankStatement& row) {
        if (row.Int(1) == 0) return true;
        const int64_t rowid = row.Int(0);
        if (equal_rows) {
            if (!whole->Rebind({rowid}) || !whole->Step()) return false;
            const std::optional<bool> first = equal_rows->IsFirst(*whole, 0, rowid);
            if (!first) return false;
            if (!*first) return true;
        }
        chosen.push_back(rowid);
        return true;
    });
    if (!read) return std::nullopt;
    return chosen;
}

std::optional<std::vector<int64_t>> DuplicateRows(QuestionBank& bank, const PassProgress& progress) {
    std::optional<DistinctRows> equal_rows = DistinctRows::Of(bank);
    if (!equal_rows) return std::nullopt;
    auto rows = bank.Prepare("select rowid, * from t_question order by rowid");
    if (!rows) return std::nullopt;
    std::vector<int64_t> duplicates;
    const bool read = Pass(*rows, LastRowId(bank), progress, [&](const BankStatement& row) {
        const std::optional<bool> first = equal_rows->IsFirst(row, 1, row.Int(0));
        if (first && !*first) duplicates.push_back(row.Int(0));
        return first.has_value();
    });
    if (!read) return std::nullopt;
    return duplicates;
}

}  // namespace qbforge
