#pragma once
// Duplicate removal in one pass over t_question. "select distinct *" and
// "group by" every column make SQLite sort the whole table, content and
// pictures included, before the first row comes; here each row is hashed as
// it passes, and only a row whose hash an earlier row has is compared with
// that row, by SQLite itself ("?1 IS ?2" in the column's collation), so that
// rows count as equal exactly when SQLite's grouping would put them
// together: NULLs equal, integers and reals by value, text never equal to a
// blob, text in the column's collation. Rows given in row id order keep the
// first row of every group, as the grouping's min(rowid) does.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/bank_statement.h"
#include "core/question_bank.h"

namespace qbforge {

class DistinctRows {
public:
    // nullopt when the table's columns cannot be read or compared.
    static std::optional<DistinctRows> Of(QuestionBank& bank);

    // true when `row`, whose table columns (those of "select * from
    // t_question", in their order) start at `first_column`, equals no row
    // given before; `rowid` is its row id, by which a later row of the same
    // hash reads it back. nullopt when an earlier row could not be read back
    // or compared.
    std::optional<bool> IsFirst(const BankStatement& row, int first_column, int64_t rowid);

private:
    DistinctRows(int columns, std::vector<bool> hashed, BankStatement earlier,
                 BankStatement same);
    uint64_t Hash(const BankStatement& row, int first_column) const;
    std::optional<bool> Same(const BankStatement& row, int first_column, int64_t earlier_rowid);

    int columns_;
    // Columns compared in a collation other than BINARY (NOCASE, RTRIM...)
    // have no hash that follows it: they are left out of the hash and
    // compared only on a match.
    std::vector<bool> hashed_;
    BankStatement earlier_;  // an earlier row, by its row id
    BankStatement same_;     // every column of two rows compared
    // The first row of each hash, and the further first rows of a hash that
    // two unequal rows share.
    std::unordered_map<uint64_t, int64_t> first_of_hash_;
    std::unordered_multimap<uint64_t, int64_t> more_of_hash_;
};

}  // namespace qbforge
