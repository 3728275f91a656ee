#pragma once
// Values that cross the bank's SQLite boundary. Text is GBK here and UTF-8 in
// the file; a Blob's bytes pass unchanged.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qbforge {

struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};

// Text that is UTF-8 already and passes unchanged: file paths, which are
// the file system's bytes, not GBK.
struct NativeText {
    std::string utf8;
    bool operator==(const NativeText&) const = default;
};

// monostate is SQL NULL; std::string is GBK text.
using BankValue = std::variant<std::monostate, int64_t, double, std::string, Blob, NativeText>;

// A piece of SQL with its parameters in the order of its "?" marks. No user
// text, path or number is ever part of `sql` itself.
struct SqlCondition {
    std::string sql;
    std::vector<BankValue> params;

    bool operator==(const SqlCondition&) const = default;
};

}  // namespace qbforge
