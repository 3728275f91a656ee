/*
 * Implements a tagged value that holds an integer, a real, a byte string or a callback: factories
 * set the tag, and each conversion chooses its field by it. Reals serve float, double and OLE
 * dates. Text is cut at its first NUL when read as text or number, and numeric text is parsed
 * leniently. None and callback values read as zero, false or empty.
 */
#include "store/typed_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "store/gbk.h"
#include "store/ole_date.h"

namespace store {
namespace {

// Toward zero, saturating at the ends of int64 (NaN gives 0).
int64_t TruncateToInt64(double v) {
    if (std::isnan(v)) return 0;
    // Doubles at or above 2^63 (the literal rounds to it) saturate, so 1e19 gives INT64_MAX.
    if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// The decimal number at the start of a text (after spaces), 0 when none.
double LeadingNumber(const std::string& text) {
    // Text past an embedded NUL is ignored, so "12\0 34" reads as 12.
    const std::string cut = text.substr(0, text.find('\0'));
    const char* begin = cut.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    // Only plain decimals: no hexadecimal, infinity or NaN spellings.
    const char* p = begin;
    if (*p == '+' || *p == '-') ++p;
    // Needs a digit, or a point followed by a digit, after the sign: ".5" gives 0.5, while "abc"
    // or "." give 0.
    if (!((*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9'))) return 0;
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X')) return 0;
    // strtod takes the longest decimal prefix, exponent included, so " 7.5e2kg" gives 750.
    return std::strtod(begin, nullptr);
}

std::string Format(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string DateTimeText(double ole_date) {
    const LocalDateTime t = LocalFromOleDate(ole_date);
    char text[96];
    int n = std::snprintf(text, sizeof text, "%d年%d月%d日", t.year, t.month, t.day);
    // Trailing zero time parts are dropped: 10:30:00 shows hour and minute, and midnight shows the
    // date alone.
    if (t.second != 0) {
        std::snprintf(text + n, sizeof text - size_t(n), "%d时%d分%d秒", t.hour, t.minute, t.second);
    } else if (t.minute != 0) {
        std::snprintf(text + n, sizeof text - size_t(n), "%d时%d分", t.hour, t.minute);
    } else if (t.hour != 0) {
        std::snprintf(text + n, sizeof text - size_t(n), "%d时", t.hour);
    }
    return gbk(text);
}

}  // namespace

// Relies on the enum's declaration order: every tag whose value lies from kByte to kDouble counts.
bool IsNumericTag(TypeTag tag) { return tag >= TypeTag::kByte && tag <= TypeTag::kDouble; }

TypedValue TypedValue::Byte(uint8_t v) {
    TypedValue t{static_cast<int>(v)};
    t.tag_ = TypeTag::kByte;
    return t;
}
TypedValue TypedValue::Short(int16_t v) {
    TypedValue t{static_cast<int>(v)};
    t.tag_ = TypeTag::kShort;
    return t;
}
TypedValue TypedValue::Integer(int32_t v) { return TypedValue(int(v)); }
TypedValue TypedValue::Int64(int64_t v) { return TypedValue(static_cast<long long>(v)); }
TypedValue TypedValue::Float(float v) { return TypedValue(v); }
TypedValue TypedValue::Double(double v) { return TypedValue(v); }
TypedValue TypedValue::Logical(bool v) { return TypedValue(v); }
TypedValue TypedValue::DateTime(double ole_date) {
    TypedValue t(ole_date);
    t.tag_ = TypeTag::kDateTime;
    return t;
}
TypedValue TypedValue::SubroutinePointer(uint32_t v) {
    TypedValue t(static_cast<long long>(v));
    t.tag_ = TypeTag::kSubroutinePointer;
    return t;
}
TypedValue TypedValue::Text(std::string gbk_text) { return TypedValue(std::move(gbk_text)); }
TypedValue TypedValue::ByteSet(std::string bytes) {
    TypedValue t(std::move(bytes));
    t.tag_ = TypeTag::kByteSet;
    return t;
}
TypedValue TypedValue::Callback(ExportFieldValue callback) {
    TypedValue t;
    t.tag_ = TypeTag::kCallback;
    t.callback_ = std::move(callback);
    return t;
}

TypedValue TypedValue::EmptyOf(TypeTag tag) {
    TypedValue t;
    // EmptyOf never yields kCallback; it yields kNone instead.
    t.tag_ = tag == TypeTag::kCallback ? TypeTag::kNone : tag;
    return t;
}

int64_t TypedValue::ToInt64() const {
    switch (tag_) {
        case TypeTag::kFloat:
        case TypeTag::kDouble:
        case TypeTag::kDateTime: return TruncateToInt64(real_);
        case TypeTag::kText: return TruncateToInt64(LeadingNumber(bytes_));
        case TypeTag::kNone:
        case TypeTag::kByteSet:
        case TypeTag::kCallback: return 0;
        // Other tags, such as byte, logical or subroutine pointer, return the stored integer.
        default: return integer_;
    }
}

// Keeps the low 32 bits of the 64-bit value: 4294967297 gives 1, and 2^31 gives INT32_MIN.
int32_t TypedValue::ToInt() const { return static_cast<int32_t>(static_cast<uint64_t>(ToInt64())); }

double TypedValue::ToDouble() const {
    switch (tag_) {
        case TypeTag::kFloat:
        case TypeTag::kDouble:
        case TypeTag::kDateTime: return real_;
        case TypeTag::kText: return LeadingNumber(bytes_);
        case TypeTag::kNone:
        case TypeTag::kByteSet:
        case TypeTag::kCallback: return 0;
        default: return static_cast<double>(integer_);
    }
}

float TypedValue::ToFloat() const { return static_cast<float>(ToDouble()); }

bool TypedValue::ToBool() const {
    switch (tag_) {
        case TypeTag::kFloat:
        case TypeTag::kDouble:
        case TypeTag::kDateTime: return real_ != 0;
        case TypeTag::kText:
        // Any non-empty text is true, even "0"; a number held as text is not parsed here.
        case TypeTag::kByteSet: return !bytes_.empty();
        case TypeTag::kNone:
        case TypeTag::kCallback: return false;
        default: return integer_ != 0;
    }
}

std::string TypedValue::ToText() const {
    switch (tag_) {
        // Text stops at its first NUL; a byte set is returned whole.
        case TypeTag::kText: return bytes_.substr(0, bytes_.find('\0'));
        case TypeTag::kByteSet: return bytes_;
        case TypeTag::kFloat: return Format("%.6g", real_);
        // Double keeps 13 significant digits and float 6, so one third as a double prints
        // 0.3333333333333.
        case TypeTag::kDouble: return Format("%.13g", real_);
        case TypeTag::kDateTime: return DateTimeText(real_);
        case TypeTag::kLogical: return gbk(integer_ != 0 ? "真" : "假");
        case TypeTag::kNone:
        case TypeTag::kCallback: return {};
        default: return std::to_string(integer_);
    }
}

bool TypedValue::operator==(const TypedValue& other) const {
    // Values of different tags never compare equal, and callbacks never equal anything, themselves
    // included.
    if (tag_ != other.tag_ || tag_ == TypeTag::kCallback) return false;
    // All three storage fields are compared whatever the tag; NaN reals count as equal to each
    // other.
    return integer_ == other.integer_ && bytes_ == other.bytes_ &&
           (real_ == other.real_ || (std::isnan(real_) && std::isnan(other.real_)));
}

}  // namespace store
