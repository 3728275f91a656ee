#pragma once
// The rows an export takes, found in one pass over the table: the rows of
// ticked numbers, and the candidates of the random scope with the random
// choice among them. Every pass reports how far it has come, so that the
// window can show it moving.

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/question_bank.h"

namespace qbforge {

// Called as a pass moves on: it has reached row id `reached` of `end`.
using PassProgress = std::function<void(int64_t reached, int64_t end)>;

// The row ids of the `listed` rows (the ticked list rows, in their order)
// that still hold their numbers; a row listed twice comes twice, a row no
// longer in the bank is left out. Each is looked up by its id, so the cost
// follows the rows ticked, not the bank's size; the progress tells how many
// of them were looked up (`reached` of `end` = their number). nullopt when
// the table cannot be read.
std::optional<std::vector<int64_t>> RowsStillListed(QuestionBank& bank,
                                                    const std::vector<BankRowRef>& listed,
                                                    const PassProgress& progress);

// The random scope's candidates for the types 1, 2, 3, 5, 7: the row ids
// each "where type = t" selects, in table order. With `distinct`, one row
// (the first) of each group of rows equal in every column, as "select
// distinct" keeps one, found in the same single pass. nullopt when the table
// cannot be read.
std::optional<std::array<std::vector<int64_t>, 5>> RandomCandidates(QuestionBank& bank,
                                                                    bool distinct,
                                                                    const PassProgress& progress);

// The row ids `condition` ("" or "where ...") selects, in row id order; with
// `distinct` only the first of each group of rows equal in every column, in
// one pass: the rows and the order "select distinct *" gives. nullopt when
// the condition cannot run or the table cannot be read.
std::optional<std::vector<int64_t>> RowsWhere(QuestionBank& bank, const SqlCondition& condition,
                                              bool distinct, const PassProgress& progress);

// The rows of the table that equal an earlier row in every column (each
// group's rows but its first), in row id order, found in one pass: what
// duplicate removal deletes. nullopt when the table cannot be read.
std::optional<std::vector<int64_t>> DuplicateRows(QuestionBank& bank, const PassProgress& progress);

// The rows "order by random() limit count" takes from `candidates`: `count`
// of them (all for a negative count or one beyond their number), every such
// choice equally likely and in an order every order of which is equally
// likely. `bits` is a uniform random bit generator.
template <typename Bits>
std::vector<int64_t> ChooseRandomRows(std::vector<int64_t> candidates, int64_t count, Bits& bits) {
    const size_t take = count < 0 ? candidates.size()
                                  : std::min(candidates.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < take; ++i) {
        std::uniform_int_distribution<size_t> pick(i, candidates.size() - 1);
        std::swap(candidates[i], candidates[pick(bits)]);
    }
    candidates.resize(take);
    return candidates;
}

// The generator SQLite's random() draws from.
struct SqliteRandomBits {
    using result_type = uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return UINT64_MAX; }
    result_type operator()() {
        result_type bits = 0;
        sqlite3_randomness(sizeof bits, &bits);
        return bits;
    }
};

}  // namespace qbforge
