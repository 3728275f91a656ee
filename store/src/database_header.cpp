/*
 * Converts the library header and field descriptors to and from their fixed byte layouts, with
 * integers and doubles at fixed offsets through the byte-order helpers. The magic bytes decide
 * whether a header is plain or protected. FieldSize gives the byte width for each type code, while
 * a text field's width is its own text_length. No decoding step validates anything; IsWellFormed
 * is the separate check for descriptors.
 */
#include "store/database_header.h"

#include <algorithm>
#include <cstring>

#include "store/byte_order.h"

namespace store {

// Byte width of a type code: 0 for code 10 and -1 for any code not listed.
int32_t FieldSize(int32_t type) {
    switch (type) {
        case 1:
        case 7: return 1;
        case 2: return 2;
        case 3:
        case 5:
        case 9:
        case 11:
        case 12: return 4;
        case 4:
        case 6:
        case 8: return 8;
        case 10: return 0;
        default: return -1;
    }
}

bool DatabaseHeader::IsPlain() const {
    // Only the first four bytes take part in the comparison.
    return std::memcmp(magic.data(), format::kPlainMagic, 4) == 0;
}

bool DatabaseHeader::IsProtected() const {
    return std::memcmp(magic.data(), format::kProtectedMagic, 4) == 0;
}

// The output must hold at least 64 + reserved.size() bytes. Magic, version and created sit at 0, 4
// and 8, and the other fields at their named offsets.
void DatabaseHeader::EncodeTo(uint8_t* out) const {
    std::memcpy(out, magic.data(), 4);
    StoreI32(out + 4, version);
    StoreDouble(out + 8, created);
    StoreI32(out + format::kRecordCountOffset, record_count);
    StoreI32(out + format::kNextSerialOffset, next_serial);
    StoreI32(out + format::kRecordSizeOffset, record_size);
    std::memcpy(out + format::kCheckBlockOffset, check_block.data(), check_block.size());
    std::memcpy(out + 64, reserved.data(), reserved.size());
}

// Fields are read back as stored; the caller checks the magic with IsPlain or IsProtected.
DatabaseHeader DatabaseHeader::DecodeFrom(const uint8_t* in) {
    DatabaseHeader h;
    std::memcpy(h.magic.data(), in, 4);
    h.version = LoadI32(in + 4);
    h.created = LoadDouble(in + 8);
    h.record_count = LoadI32(in + format::kRecordCountOffset);
    h.next_serial = LoadI32(in + format::kNextSerialOffset);
    h.record_size = LoadI32(in + format::kRecordSizeOffset);
    std::memcpy(h.check_block.data(), in + format::kCheckBlockOffset, h.check_block.size());
    std::memcpy(h.reserved.data(), in + 64, h.reserved.size());
    return h;
}

std::string FieldDescriptor::Name() const {
    // Without a NUL the whole array is the name.
    const auto end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

int32_t FieldDescriptor::Size() const {
    // An unknown type code gives -1.
    return type == static_cast<int32_t>(FieldType::kText) ? text_length : FieldSize(type);
}

bool FieldDescriptor::IsWellFormed() const {
    // The name must end inside the array, so a name that fills the array exactly is rejected.
    if (std::find(name.begin(), name.end(), '\0') == name.end()) return false;
    if (offset < 0 || !IsValidFieldTypeCode(type)) return false;
    return type != static_cast<int32_t>(FieldType::kText) || text_length > 0;
}

void FieldDescriptor::EncodeTo(uint8_t* out) const {
    // Zero-filled first, so bytes that no field covers are written as zeros.
    std::memset(out, 0, format::kDescriptorSize);
    std::memcpy(out, name.data(), name.size());
    StoreI32(out + 20, type);
    StoreI32(out + 24, offset);
    StoreI32(out + 28, text_length);
}

FieldDescriptor FieldDescriptor::DecodeFrom(const uint8_t* in) {
    FieldDescriptor d;
    std::memcpy(d.name.data(), in, d.name.size());
    d.type = LoadI32(in + 20);
    d.offset = LoadI32(in + 24);
    d.text_length = LoadI32(in + 28);
    return d;
}

}  // namespace store
