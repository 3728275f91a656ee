/*
 * Converts between TypedValue and the stored byte form of a field, choosing the form by the
 * field's numeric type code. NumberOf and NumberBytes handle the six numeric types.
 * ValueToFieldBytes and FieldBytesToValue add logical, date-time, subroutine-pointer, text, memo
 * and byte-set fields on top. Unknown types give an empty string or an empty TypedValue.
 */
#include "store/field_value.h"

#include <cstring>

#include "store/byte_order.h"

namespace store {
namespace {

// p is read for the type's full width, up to 8 bytes, with no length check here.
TypedValue NumberOf(const uint8_t* p, int32_t type) {
    switch (static_cast<FieldType>(type)) {
        case FieldType::kByte: return TypedValue::Byte(p[0]);
        case FieldType::kShort: return TypedValue::Short(int16_t(LoadU16(p)));
        case FieldType::kInteger: return TypedValue::Integer(LoadI32(p));
        case FieldType::kInt64: return TypedValue::Int64(int64_t(LoadU64(p)));
        case FieldType::kFloat: return TypedValue::Float(LoadFloat(p));
        case FieldType::kDouble: return TypedValue::Double(LoadDouble(p));
        default: return {};
    }
}

std::string NumberBytes(const TypedValue& value, int32_t type) {
    uint8_t out[8] = {};
    const bool real = value.tag() == TypeTag::kFloat || value.tag() == TypeTag::kDouble;
    // Integer targets keep only the low bits of ToInt64, so 70000 written to a short field stores
    // 4464.
    const auto low_bits = static_cast<uint64_t>(value.ToInt64());
    switch (static_cast<FieldType>(type)) {
        case FieldType::kByte: out[0] = uint8_t(low_bits); return std::string(1, char(out[0]));
        case FieldType::kShort: StoreU16(out, uint16_t(low_bits)); return std::string(reinterpret_cast<char*>(out), 2);
        case FieldType::kInteger: StoreU32(out, uint32_t(low_bits)); return std::string(reinterpret_cast<char*>(out), 4);
        case FieldType::kInt64: StoreU64(out, low_bits); return std::string(reinterpret_cast<char*>(out), 8);
        case FieldType::kFloat:
            // Float targets take real() from a real value and integer() from any other, so an
            // integer 7 becomes 7.0.
            StoreFloat(out, real ? static_cast<float>(value.real()) : static_cast<float>(value.integer()));
            return std::string(reinterpret_cast<char*>(out), 4);
        case FieldType::kDouble:
            StoreDouble(out, real ? value.real() : static_cast<double>(value.integer()));
            return std::string(reinterpret_cast<char*>(out), 8);
        default: return {};
    }
}

}  // namespace

TypeTag FieldTypeToTypeTag(int32_t field_type) {
    switch (field_type) {
        case 1: return TypeTag::kByte;
        case 2: return TypeTag::kShort;
        case 3: return TypeTag::kInteger;
        case 4: return TypeTag::kInt64;
        case 5: return TypeTag::kFloat;
        case 6: return TypeTag::kDouble;
        case 7: return TypeTag::kLogical;
        case 8: return TypeTag::kDateTime;
        case 9: return TypeTag::kSubroutinePointer;
        case 10:
        // Codes 10 and 12 both map to text, so memo and fixed-length text fields expect the same
        // tag.
        case 12: return TypeTag::kText;
        case 11: return TypeTag::kByteSet;
        default: return TypeTag::kNone;
    }
}

bool ValueFitsField(const TypedValue& value, const FieldDescriptor& field) {
    const TypeTag wanted = FieldTypeToTypeTag(field.type);
    if (value.omitted() || value.tag() == TypeTag::kCallback || wanted == TypeTag::kNone) return false;
    // Any numeric value fits any numeric field. Other tags must match exactly, and omitted or
    // callback values never fit.
    return value.tag() == wanted || (value.is_numeric() && IsNumericTag(wanted));
}

std::string ValueToFieldBytes(const TypedValue& value, const FieldDescriptor& field) {
    uint8_t out[8] = {};
    switch (field.field_type()) {
        case FieldType::kLogical: return std::string(1, value.ToBool() ? '\1' : '\0');
        case FieldType::kDateTime:
            StoreDouble(out, value.real());
            return std::string(reinterpret_cast<char*>(out), 8);
        case FieldType::kSubroutinePointer:
            StoreU32(out, uint32_t(value.integer()));
            return std::string(reinterpret_cast<char*>(out), 4);
        case FieldType::kText: {
            std::string text = value.bytes().substr(0, value.bytes().find('\0'));
            // With text_length 5, abc is stored as abc plus a NUL in 4 bytes, while abcdefg is cut
            // to abcde with no terminator.
            if (text.size() < size_t(field.text_length)) return text + '\0';
            text.resize(size_t(field.text_length));
            return text;
        }
        // Memo text is cut at its first NUL and gets no terminator and no length limit.
        case FieldType::kMemo: return value.bytes().substr(0, value.bytes().find('\0'));
        case FieldType::kByteSet: return value.bytes();
        default: return NumberBytes(value, field.type);
    }
}

TypedValue FieldBytesToValue(const std::string& bytes, const FieldDescriptor& field) {
    const TypeTag tag = FieldTypeToTypeTag(field.type);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    switch (field.field_type()) {
        case FieldType::kText:
        case FieldType::kMemo: return TypedValue::Text(bytes.substr(0, bytes.find('\0')));
        case FieldType::kByteSet: return TypedValue::ByteSet(bytes);
        default: break;
    }
    // A fixed-width field with fewer bytes than its size comes back as an empty value of its tag.
    // The max with 1 still requires one byte when FieldSize reports 0 or less.
    if (bytes.size() < size_t(std::max(FieldSize(field.type), 1))) return TypedValue::EmptyOf(tag);
    switch (field.field_type()) {
        case FieldType::kLogical: return TypedValue::Logical(p[0] != 0);
        case FieldType::kDateTime: return TypedValue::DateTime(LoadDouble(p));
        case FieldType::kSubroutinePointer: return TypedValue::SubroutinePointer(LoadU32(p));
        default: return NumberOf(p, field.type);
    }
}

// Reads the bytes as from_type and writes the number out as to_type, so an integer field converted
// to double becomes the same number in 8 bytes.
std::string ConvertNumericField(const uint8_t* bytes, int32_t from_type, int32_t to_type) {
    return NumberBytes(NumberOf(bytes, from_type), to_type);
}

}  // namespace store
