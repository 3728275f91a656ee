/*
 * Tells, for rows read one by one, whether each is the first with its values or repeats an earlier
 * one, judging equality as SQLite's grouping does under each column's collation. Of learns the
 * column count and collations of t_question and prepares two statements: one reads an earlier row
 * back by rowid, the other asks SQLite whether two rows match column by column. IsFirst hashes
 * each row and confirms every hash match through Same. Earlier rows are read again from the bank,
 * so they must still be there under their recorded rowids.
 */
#include "core/distinct_rows.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace qbforge {
namespace {

uint64_t Mix(uint64_t hash, uint64_t part) {
    return hash ^ (part + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2));
}

// A value's hash, equal for every two values SQLite's grouping takes as
// equal in the BINARY collation: an integer and a real of the same value
// hash as the same double, and 0.0 and -0.0 alike.
uint64_t ValueHash(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return 1;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            double number = sqlite3_value_double(value);
            // -0.0 compares equal to 0, so this assignment replaces it with +0.0 and both give the
            // same bits.
            if (number == 0) number = 0;
            uint64_t bits = 0;
            std::memcpy(&bits, &number, sizeof bits);
            return Mix(2, bits);
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB:
        default: {
            const int type = sqlite3_value_type(value);
            // The stored bytes as they are, without any conversion.
            const void* bytes = sqlite3_value_blob(value);
            const std::string_view view(static_cast<const char*>(bytes),
                                        bytes == nullptr ? 0 : static_cast<size_t>(sqlite3_value_bytes(value)));
            // Separate tags keep a text and a blob with the same bytes from sharing a hash,
            // because grouping does not take them as equal.
            return Mix(type == SQLITE_TEXT ? 3 : 4, std::hash<std::string_view>{}(view));
        }
    }
}

// Inner quotes are doubled: a collation named a"b becomes "a""b".
std::string QuotedName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

}  // namespace

std::optional<DistinctRows> DistinctRows::Of(QuestionBank& bank) {
    auto earlier = bank.Prepare("select * from t_question where rowid = ?", {int64_t{0}});
    if (!earlier) return std::nullopt;
    const int columns = earlier->ColumnCount();
    std::vector<bool> hashed;
    std::string same_sql = "select 1";
    // Only BINARY columns are hashed. A collation such as NOCASE may take different bytes as
    // equal, so those columns stay out of the hash and are checked only by the comparison. For two
    // columns the SQL reads: select 1 and (?1 is ?2 collate "BINARY") and (?3 is ?4 collate
    // "BINARY"). IS takes two NULLs as equal.
    for (int i = 0; i < columns; ++i) {
        const std::string collation = earlier->ColumnCollation(i);
        hashed.push_back(sqlite3_stricmp(collation.c_str(), "BINARY") == 0);
        same_sql += " and (?" + std::to_string(2 * i + 1) + " is ?" + std::to_string(2 * i + 2) +
                    " collate " + QuotedName(collation) + ")";
    }
    // The statement is prepared with one NULL per marker, and Same binds every marker anew.
    auto same = bank.Prepare(same_sql, std::vector<BankValue>(static_cast<size_t>(2 * columns)));
    if (!same) return std::nullopt;
    return DistinctRows(columns, std::move(hashed), std::move(*earlier), std::move(*same));
}

DistinctRows::DistinctRows(int columns, std::vector<bool> hashed, BankStatement earlier,
                           BankStatement same)
    : columns_(columns),
      hashed_(std::move(hashed)),
      earlier_(std::move(earlier)),
      same_(std::move(same)) {}

uint64_t DistinctRows::Hash(const BankStatement& row, int first_column) const {
    uint64_t hash = 0;
    // first_column is where the table's columns start in `row`. With the rowid read in column 0
    // and the columns after it, it is 1.
    for (int i = 0; i < columns_; ++i) {
        if (hashed_[static_cast<size_t>(i)]) hash = Mix(hash, ValueHash(row.RawValue(first_column + i)));
    }
    return hash;
}

std::optional<bool> DistinctRows::Same(const BankStatement& row, int first_column,
                                       int64_t earlier_rowid) {
    // An earlier row that can no longer be read, such as one deleted since it was recorded, makes
    // the answer unknown.
    if (!earlier_.Rebind({earlier_rowid}) || !earlier_.Step()) return std::nullopt;
    same_.Reset();
    for (int i = 0; i < columns_; ++i) {
        if (!same_.BindRaw(2 * i + 1, earlier_.RawValue(i)) ||
            !same_.BindRaw(2 * i + 2, row.RawValue(first_column + i))) {
            return std::nullopt;
        }
    }
    const bool same = same_.Step() && same_.Int(0) == 1;
    const bool failed = same_.Failed();
    // Neither statement keeps the earlier row's values or a read open.
    same_.Reset();
    earlier_.Reset();
    if (failed) return std::nullopt;
    return same;
}

std::optional<bool> DistinctRows::IsFirst(const BankStatement& row, int first_column,
                                          int64_t rowid) {
    const uint64_t hash = Hash(row, first_column);
    // The first row with a given hash is recorded without any read. A later row with that hash is
    // compared first against that row, then against the rows in more_of_hash_ that share the hash
    // but differ from it.
    const auto [first, inserted] = first_of_hash_.try_emplace(hash, rowid);
    if (inserted) return true;
    const std::optional<bool> same = Same(row, first_column, first->second);
    if (!same) return std::nullopt;
    if (*same) return false;
    const auto [begin, end] = more_of_hash_.equal_range(hash);
    for (auto other = begin; other != end; ++other) {
        const std::optional<bool> same_as_other = Same(row, first_column, other->second);
        if (!same_as_other) return std::nullopt;
        if (*same_as_other) return false;
    }
    // A row unequal to every earlier row of its hash is kept, so later rows are compared against
    // it as well.
    more_of_hash_.emplace(hash, rowid);
    return true;
}

}  // namespace qbforge
