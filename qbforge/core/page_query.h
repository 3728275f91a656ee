#pragma once
// One page of the question list: the rows a search selects, newest number
// first, `PageSize` at a time from `PageOffset`; and how the paging buttons
// move that offset.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/question_bank.h"
#include "core/search_condition.h"

namespace qbforge {

// A row of the list as the bank holds it (GBK text); the type column shows
// TypeName(type). The list row stands for the bank row `rowid`, and for no
// other row that shares its number.
struct ListRow {
    std::string number;
    std::string title;
    int64_t type = 0;
    int64_t rowid = 0;

    BankRowRef ref() const { return {rowid, number}; }

    bool operator==(const ListRow&) const = default;
};

enum class PageStatus {
    kNotRun,  // the search text is empty: the list stays as it is
    kFailed,  // the page size is no number, or the query or a row of the page
              // could not be read (the bank's LastFault then tells why): no rows
    kRows,    // every row of the page
};

struct PageResult {
    PageStatus status = PageStatus::kNotRun;
    std::vector<ListRow> rows;
};

// The rows of the last search, newest number first (equal numbers in table
// order), kept so that paging through one search result does not search
// again. The search runs again for another condition, and whenever the
// bank's rows may have changed since (see QuestionBank::ChangeStamp).
class KeptSearch {
public:
    // nullptr when the search's query failed.
    const std::vector<int64_t>* Rows(QuestionBank& bank, const SqlCondition& condition);
    // How often the search has run; paging through one result leaves it.
    int64_t searches() const { return searches_; }

    // The rows of the whole table, which the paging buttons go by, counted
    // again only when the bank's rows may have changed since; nullopt when
    // the table cannot be counted.
    std::optional<int64_t> TableRows(QuestionBank& bank);
    // How often the table has been counted.
    int64_t counts() const { return counts_; }

private:
    int64_t searches_ = 0;
    bool kept_ = false;
    SqlCondition condition_;
    QuestionBank::Stamp stamp_;
    std::vector<int64_t> rows_;

    int64_t counts_ = 0;
    std::optional<int64_t> table_rows_;
    QuestionBank::Stamp counted_stamp_;
};

// QueryPage: begins a transaction, reads the page, then commits and begins
// again. `page_size` is the text of the page-size box; a negative size lists
// every row from the offset, a negative offset counts as 0. With `kept`, the
// rows of an unchanged search come from there; without, it searches anew.
PageResult QueryPage(QuestionBank& bank, const SearchRequest& search, std::string_view page_size,
                     int64_t offset, KeptSearch* kept = nullptr);

// The paging buttons. n is the integer value of the page-size box, total the
// rows of the whole table (not of the search). nullopt: the button does
// nothing.
std::optional<int64_t> PreviousPageOffset(int64_t offset, int64_t n);
std::optional<int64_t> NextPageOffset(int64_t offset, int64_t n, int64_t total);
// May be negative when the table holds fewer rows than a page; that reads as
// the first page.
int64_t LastPageOffset(int64_t n, int64_t total);

}  // namespace qbforge
