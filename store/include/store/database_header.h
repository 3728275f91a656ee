#pragma once
// The fixed-size parts of an .edb as value types that encode and decode
// their exact bytes (layout in database_format.h).

#include <array>
#include <cstdint>
#include <string>

#include "store/database_format.h"

namespace store {

struct DatabaseHeader {
    std::array<char, 4> magic{};
    int32_t version = format::kVersion;
    double created = 0;
    int32_t record_count = 0;
    int32_t next_serial = 1;
    int32_t record_size = 0;
    std::array<uint8_t, format::kCheckBlockSize> check_block{};
    std::array<uint8_t, 48> reserved{};

    bool IsPlain() const;      // "WEDB"
    bool IsProtected() const;  // "WCDB"

    void EncodeTo(uint8_t* out) const;  // kHeaderSize bytes
    static DatabaseHeader DecodeFrom(const uint8_t* in);
};

struct FieldDescriptor {
    std::array<char, format::kFieldNameBytes> name{};  // NUL-padded GBK
    int32_t type = 0;
    int32_t offset = 0;
    int32_t text_length = 0;

    // The name up to its NUL (all 17 bytes when there is none).
    std::string Name() const;
    // Bytes in the record: the text length for Text, else FieldSize(type).
    int32_t Size() const;
    FieldType field_type() const { return static_cast<FieldType>(type); }
    bool IsChain() const { return IsChainFieldType(type); }
    // The checks an open makes: a NUL among the 17 name bytes, offset >= 0,
    // type 1..12, and a positive text length for Text.
    bool IsWellFormed() const;

    void EncodeTo(uint8_t* out) const;  // kDescriptorSize bytes
    static FieldDescriptor DecodeFrom(const uint8_t* in);
};

}  // namespace store
