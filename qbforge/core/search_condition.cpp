/*
 * Turns the work window's search request into a WHERE text plus bound parameters.
 * BuildSearchCondition picks the form by field. A number range compares two texts, and the other
 * fields go through BuildMultiTermCondition, which splits the box into terms and ANDs one clause
 * per term. Content is matched by gbk_like over blob parameters, and other columns by LIKE over
 * texts. A type filter is appended last.
 */
#include "core/search_condition.h"

#include <array>

#include "core/gbk_text.h"
#include "core/question_types.h"
#include "store/gbk.h"

namespace qbforge {
namespace {

// Always false, so a box with no term matches no row rather than every row.
constexpr std::string_view kNoTerm = "(0 = 1)";

// What the equality form makes of a like-term: its "%" gone and its "like"
// turned into "=".
std::string ExactTerm(std::string_view term) {
    // Example: "ab%like" loses its "%" to become "ablike", and then "like" turns it into "ab=".
    return ReplaceAllGbk(ReplaceAllGbk(term, "%", ""), "like", "=");
}

// Text columns are UTF-8 and use SQLite's LIKE; content is GBK bytes and
// uses the GBK-aware one.
void AppendTermClause(SqlCondition& condition, std::string_view field, const std::string& term,
                      bool exact) {
    // Only the column name is spliced into the SQL; each term always travels as a parameter.
    const std::string column = "[" + std::string(field) + "]";
    const bool content = field == "content";
    if (exact) {
        condition.sql += "(" + column + " = ?)";
        const std::string bare = ExactTerm(term);
        // Content compares as a blob, so the GBK bytes meet the stored bytes as bytes.
        condition.params.push_back(content ? BankValue(Blob{bare}) : BankValue(bare));
    } else if (content) {
        condition.sql += "(gbk_like(?, " + column + "))";
        // Wrapped in "%" so that the term may occur anywhere in the content, e.g. 中 is bound as
        // the GBK bytes of %中%.
        condition.params.push_back(Blob{"%" + term + "%"});
    } else {
        condition.sql += "(" + column + " like ?)";
        condition.params.push_back("%" + term + "%");
    }
}

std::vector<std::string> SearchTerms(std::string_view text) {
    static const std::array<std::string, 6> kSeparators = {
        store::gbk("　"), store::gbk("，"), ",", " AND ", " and ", " && "};
    std::string spaced(text);
    // Each separator becomes a space first, so "a，b and c" splits into the three terms a, b and c.
    // ignore_case lets " AND " match in any casing.
    for (const std::string& separator : kSeparators) {
        spaced = ReplaceAllGbk(spaced, separator, " ", /*ignore_case=*/true);
    }
    return SplitGbk(TrimSpaces(spaced), " ");
}

void Append(SqlCondition& to, const SqlCondition& from) {
    to.sql += from.sql;
    to.params.insert(to.params.end(), from.params.begin(), from.params.end());
}

}  // namespace

SqlCondition BuildMultiTermCondition(std::string_view text, std::string_view field, bool exact) {
    SqlCondition condition;
    const std::vector<std::string> terms = SearchTerms(text);
    if (terms.empty()) {
        condition.sql = kNoTerm;
        return condition;
    }
    for (size_t i = 0; i < terms.size(); ++i) {
        if (i > 0) condition.sql += " AND ";
        AppendTermClause(condition, field, terms[i], exact);
    }
    return condition;
}

SqlCondition BuildSearchCondition(const SearchRequest& request) {
    const std::string term = TrimSpaces(request.begin);
    SqlCondition result;
    // type_index 1 to 5 maps to kQuestionTypes[type_index - 1], e.g. index 4 gives code 5. Zero or
    // anything out of range means no type filter.
    const bool has_type = request.type_index >= 1 &&
                          request.type_index <= static_cast<int>(kQuestionTypes.size());
    const BankValue type_code =
        has_type ? BankValue(int64_t{kQuestionTypes[static_cast<size_t>(request.type_index - 1)]})
                 : BankValue();
    // "*" lists all: the result is an empty condition, or only the type filter.
    if (term == "*") {
        if (has_type) result = {"where type = ?", {type_code}};
        return result;
    }

    result.sql = "where ";
    switch (request.field) {
        case kSearchByNumberRange: {
            const std::string end = TrimSpaces(request.end);
            result.sql += "(number >= ? and number <= ?)";
            // Both bounds are bound as trimmed texts. Exact search passes them through ExactTerm
            // as the term clauses do.
            result.params = {request.exact ? ExactTerm(term) : term,
                             request.exact ? ExactTerm(end) : end};
            break;
        }
        case kSearchByContent:
            Append(result, BuildMultiTermCondition(term, "content", request.exact));
            break;
        case kSearchEverywhere:
            // The three columns' conditions are ORed, each an AND of all the terms, so a row
            // matches when one column holds every term.
            result.sql += "(";
            Append(result, BuildMultiTermCondition(term, "title", request.exact));
            result.sql += " OR ";
            Append(result, BuildMultiTermCondition(term, "number", request.exact));
            result.sql += " OR ";
            Append(result, BuildMultiTermCondition(term, "content", request.exact));
            result.sql += ")";
            break;
        default:
            Append(result, BuildMultiTermCondition(term, "title", request.exact));
            break;
    }
    // Appended after the field clause, so the parameters keep the order of the placeholders: terms
    // first, type last.
    if (has_type) {
        result.sql += " and type = ?";
        result.params.push_back(type_code);
    }
    return result;
}

}  // namespace qbforge
