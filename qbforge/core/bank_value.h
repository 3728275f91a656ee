#pragma once
// Values that cross the bank's SQLite boundary. Text is GBK here and UTF-8 in
// the file; a Blob's bytes pass unchanged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qbforge {

struct Blob {
    std::string bytes;
};

// Text that is UTF-8 already and passes unchanged: file paths, which are
// the file system's bytes, not GBK.
struct NativeText {
    std::string utf8;
};

class BankValue {
public:
    enum class Kind { kNull, kInteger, kReal, kText, kBlob, kNativeText };

    BankValue() = default;  // SQL NULL
    BankValue(int v) : kind_(Kind::kInteger), integer_(v) {}
    BankValue(int64_t v) : kind_(Kind::kInteger), integer_(v) {}
    BankValue(double v) : kind_(Kind::kReal), real_(v) {}
    BankValue(std::string gbk) : kind_(Kind::kText), bytes_(std::move(gbk)) {}
    BankValue(const char* gbk) : kind_(Kind::kText), bytes_(gbk) {}
    BankValue(Blob blob) : kind_(Kind::kBlob), bytes_(std::move(blob.bytes)) {}
    BankValue(NativeText text) : kind_(Kind::kNativeText), bytes_(std::move(text.utf8)) {}

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::kNull; }
    int64_t integer() const { return integer_; }
    double real() const { return real_; }
    // Text (GBK), blob or native text bytes.
    const std::string& bytes() const { return bytes_; }

    bool operator==(const BankValue&) const = default;

private:
    Kind kind_ = Kind::kNull;
    int64_t integer_ = 0;
    double real_ = 0;
    std::string bytes_;
};

// A piece of SQL with its parameters in the order of its "?" marks. No user
// text, path or number is ever part of `sql` itself.
struct SqlCondition {
    std::string sql;
    std::vector<BankValue> params;

    bool operator==(const SqlCondition&) const = default;
};

}  // namespace qbforge
