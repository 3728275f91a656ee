#pragma once
// Between the commands' typed values and a field's bytes in the record.

#include <cstdint>
#include <string>

#include "store/database_header.h"
#include "store/typed_value.h"

namespace store {

// The value type of a field type code (Memo: text); kNone for other codes.
TypeTag FieldTypeToTypeTag(int32_t field_type);

// True when a value may be stored in the field: the field's value type, or
// both numeric. Omitted values and callbacks do not fit.
bool ValueFitsField(const TypedValue& value, const FieldDescriptor& field);

// The bytes a fitting value is stored as (a FieldWrite): a logical byte 1
// or 0; numbers converted to the field's type (integers keep their low
// bytes, floats truncate toward zero); a text with its NUL when shorter than
// the field, else cut to the field; a memo's text and a byte set whole.
std::string ValueToFieldBytes(const TypedValue& value, const FieldDescriptor& field);

// The typed value of a field as TableDatabase::ReadFieldValue returns it.
TypedValue FieldBytesToValue(const std::string& bytes, const FieldDescriptor& field);

// A number stored as one numeric field type (codes 1..6), as another; for
// copying records between fields of different numeric types.
std::string ConvertNumericField(const uint8_t* bytes, int32_t from_type, int32_t to_type);

}  // namespace store
