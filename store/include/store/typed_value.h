#pragma once
// The values that pass between the programs and the exam-library commands: a
// value and its type tag. A default-constructed value is "omitted" and asks a
// command for its default. Texts and byte sets are GBK bytes owned by the
// value; a text ends at its first NUL when it reaches a field.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace store {

enum class TypeTag : int32_t {
    kNone = 0,  // omitted, or a field type without a value type
    kByte,
    kShort,
    kInteger,
    kInt64,
    kFloat,
    kDouble,
    kLogical,
    kDateTime,
    kSubroutinePointer,
    kText,
    kByteSet,
    kCallback,
};

// byte, short, integer, 64-bit integer, float, double.
bool IsNumericTag(TypeTag tag);

class TypedValue;

// A field value computed by the caller when a command needs it (once per
// record written). Its result is checked against the field like any value.
using ExportFieldValue = std::function<TypedValue()>;

// Called once per record a command tests; ReadField then reads the record
// under test. True selects the record.
using RecordCondition = std::function<bool()>;

class TypedValue {
public:
    TypedValue() = default;  // omitted

    // Natural C++ values: int -> integer, int64 -> 64-bit integer,
    // float/double, bool -> logical, character strings -> text (GBK).
    TypedValue(int v) : tag_(TypeTag::kInteger), integer_(v) {}
    TypedValue(long v) : tag_(TypeTag::kInt64), integer_(v) {}
    TypedValue(long long v) : tag_(TypeTag::kInt64), integer_(v) {}
    TypedValue(float v) : tag_(TypeTag::kFloat), real_(v) {}
    TypedValue(double v) : tag_(TypeTag::kDouble), real_(v) {}
    TypedValue(bool v) : tag_(TypeTag::kLogical), integer_(v ? 1 : 0) {}
    TypedValue(const char* text) : tag_(TypeTag::kText), bytes_(text ? text : "") {}
    TypedValue(std::string text) : tag_(TypeTag::kText), bytes_(std::move(text)) {}
    TypedValue(std::string_view text) : tag_(TypeTag::kText), bytes_(text) {}

    // Every type by name, for the ones C++ has no distinct type for.
    static TypedValue Byte(uint8_t v);
    static TypedValue Short(int16_t v);
    static TypedValue Integer(int32_t v);
    static TypedValue Int64(int64_t v);
    static TypedValue Float(float v);
    static TypedValue Double(double v);
    static TypedValue Logical(bool v);
    static TypedValue DateTime(double ole_date);  // days since 1899-12-30
    static TypedValue SubroutinePointer(uint32_t v);
    static TypedValue Text(std::string gbk);
    static TypedValue ByteSet(std::string bytes);
    static TypedValue Callback(ExportFieldValue callback);

    // The empty value of a type: zero, false, empty text or byte set.
    static TypedValue EmptyOf(TypeTag tag);

    TypeTag tag() const { return tag_; }
    bool omitted() const { return tag_ == TypeTag::kNone; }
    bool is_numeric() const { return IsNumericTag(tag_); }

    // Raw access by kind; meaningful for the tags named.
    int64_t integer() const { return integer_; }        // byte .. int64, logical, pointer
    double real() const { return real_; }               // float, double, date-time
    const std::string& bytes() const { return bytes_; } // text, byte set
    const ExportFieldValue& callback() const { return callback_; }

    // Conversions the programs use ("read as an integer", "as text").
    // Numbers convert numerically (toward zero into integers, saturating);
    // a text converts from its leading decimal number (0 when none);
    // logical is 1 or 0; ToText writes integers in decimal, floats "%.6g",
    // doubles "%.13g", logicals "真"/"假" and date-times as
    // "%d年%d月%d日" plus the shortest time that keeps its non-zero parts,
    // all as GBK.
    int32_t ToInt() const;
    int64_t ToInt64() const;
    float ToFloat() const;
    double ToDouble() const;
    bool ToBool() const;
    std::string ToText() const;

    // Same tag and same value; callbacks never compare equal.
    bool operator==(const TypedValue& other) const;

private:
    TypeTag tag_ = TypeTag::kNone;
    int64_t integer_ = 0;
    double real_ = 0;
    std::string bytes_;
    ExportFieldValue callback_;
};

}  // namespace store
