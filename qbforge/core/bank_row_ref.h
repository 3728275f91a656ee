#pragma once
// One row of t_question as a list row stands for it.

#include <cstdint>
#include <string>

namespace qbforge {

// The row's id, and the number it held when it was listed. Rows may share a
// number; the row id tells them apart. SQLite may give the row id of a
// deleted row to a new one, so an operation acts on the row only while it
// still holds that number. A row id of 0 stands for no row.
struct BankRowRef {
    int64_t rowid = 0;
    std::string number;  // GBK

    bool operator==(const BankRowRef&) const = default;
};

}  // namespace qbforge
