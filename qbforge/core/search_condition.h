#pragma once
// The search box of the work window turned into a condition on t_question.
// Terms, numbers and the type travel as parameters; what a search finds is
// what the box's rules say: title or content terms must all occur, a number
// range compares texts, exact search compares for equality, "*" lists all.
// Content is GBK bytes, so its terms are matched as GBK bytes and Chinese
// terms are found.

#include <string>
#include <string_view>

#include "core/bank_value.h"

namespace qbforge {

// Items of the search-field box, by index.
enum SearchField : int {
    kSearchByTitle = 0,
    kSearchByNumberRange = 1,
    kSearchByContent = 2,
    kSearchEverywhere = 3,
};

struct SearchRequest {
    int field = kSearchByTitle;
    std::string begin = "*";  // GBK, the first term box as typed
    std::string end = "*";    // GBK, the range end box as typed
    bool exact = false;
    int type_index = 0;       // 0 all types, 1..5 the types 1, 2, 3, 5, 7
};

// SearchCondition: "" (the whole bank) or "where ..." with its parameters.
SqlCondition BuildSearchCondition(const SearchRequest& request);

// One clause per term of `text` on the column `field` ("title", "number" or
// "content"), joined by AND. Terms are separated by spaces, full-width spaces,
// "，", ",", " and ", " && " (any case). Exact search compares each term for
// equality, with "%" removed and "like" turned into "=" as the like-form
// would have it. A text that holds no term matches nothing.
SqlCondition BuildMultiTermCondition(std::string_view text, std::string_view field,
                                     bool exact = false);

}  // namespace qbforge
