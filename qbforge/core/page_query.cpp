#include "core/page_query.h"

#include "core/gbk_text.h"
#include "core/text_numbers.h"

namespace qbforge {

PageResult QueryPage(QuestionBank& bank, const SearchRequest& search, std::string_view page_size,
                     int64_t offset) {
    bank.Begin();
    PageResult result;
    if (TrimSpaces(search.begin).empty()) return result;

    result.status = PageStatus::kFailed;
    const std::optional<int64_t> limit = WholeInteger(TrimSpaces(page_size));
    if (!limit) return result;
    SqlCondition condition = BuildSearchCondition(search);
    condition.params.push_back(*limit);
    condition.params.push_back(offset);
    auto statement = bank.Prepare("select number, title, type from [t_question] " +
                                      condition.sql + " order by number desc limit ? offset ?",
                                  condition.params);
    if (!statement) return result;
    while (statement->Step()) {
        result.rows.push_back({statement->Text(0), statement->Text(1), statement->Int(2)});
    }
    if (statement->Failed()) {
        result.rows.clear();
        return result;
    }
    statement.reset();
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
