#pragma once
// Byte layout of the exam-library files. Constants only; the value types
// that encode and decode themselves are in database_header.h and
// memo_format.h. All integers are little-endian.
//
// <name>.edb:
//   0                     DatabaseHeader (112 bytes)
//   112                   field count, int32 > 0
//   116                   FieldDescriptor (72 bytes) per field
//   116 + 72 * fields     records, record i at data start + i * record size
//
// DatabaseHeader:  magic[4] version:int32 created:double record_count:int32
//                  next_serial:int32 record_size:int32 check_block[36]
//                  reserved[48]
// FieldDescriptor: name[17] padding[3] type:int32 offset:int32
//                  text_length:int32 reserved[40]
// RecordImage:     serial:int32 (negative = deleted), then the fields
//
// <name>.EDT: 512-byte blocks; block 0 starts with the MemoFileHeader
//   magic[4] version:int32 created:double block_count:int32 free_count:int32
//   first_free:int32 reserved:int32, then 480 zero bytes.
// MemoBlock n >= 1: previous:int32 next:int32 length:int32 data[500]

#include <cstdint>

namespace store::format {

inline constexpr char kPlainMagic[4] = {'W', 'E', 'D', 'B'};
inline constexpr char kProtectedMagic[4] = {'W', 'C', 'D', 'B'};
inline constexpr char kMemoMagic[4] = {'W', 'E', 'D', 'T'};
inline constexpr char kIndexMagic[4] = {'W', 'E', 'N', 'X'};
inline constexpr int32_t kVersion = 0x10000;

inline constexpr int kHeaderSize = 112;
inline constexpr int kRecordCountOffset = 16;  // count and next serial, 8 bytes
inline constexpr int kNextSerialOffset = 20;
inline constexpr int kRecordSizeOffset = 24;
inline constexpr int kCheckBlockOffset = 28;
inline constexpr int kCheckBlockSize = 36;
inline constexpr int kCheckValueLength = 32;
inline constexpr int kFieldCountOffset = 112;
inline constexpr int kDescriptorsOffset = 116;
inline constexpr int kDescriptorSize = 72;
inline constexpr int kFieldNameBytes = 17;  // up to 16 bytes and a NUL
inline constexpr int kMaxFieldNameLength = 16;
inline constexpr int kMaxTextLength = 1024;
inline constexpr int kSerialSize = 4;  // fields start at record offset 4

inline constexpr int kMemoBlockSize = 512;
inline constexpr int kMemoHeaderSize = 32;
inline constexpr int kMemoBlockDataSize = 500;
inline constexpr int kMemoBlockLinkSize = 12;  // previous, next, length
inline constexpr int kMemoBlockCountOffset = 16;

// Bytes of the .edb and .EDT that are never enciphered (their magic).
inline constexpr int kPlainPrefix = 4;

// Record scans read at most this many bytes at a time (at least one record).
inline constexpr int kScanBatchBytes = 163840;

// Date-times read from a DateTime field are clamped to this range (OLE days).
inline constexpr double kMinDateTime = -657434.0;
inline constexpr double kMaxDateTime = 2958465.0;

}  // namespace store::format

namespace store {

enum class FieldType : int32_t {
    kByte = 1,
    kShort = 2,
    kInteger = 3,
    kInt64 = 4,
    kFloat = 5,
    kDouble = 6,
    kLogical = 7,
    kDateTime = 8,
    kSubroutinePointer = 9,
    kText = 10,
    kByteSet = 11,
    kMemo = 12,
};

inline bool IsValidFieldTypeCode(int32_t code) { return code >= 1 && code <= 12; }
inline bool IsChainFieldType(int32_t code) {
    return code == static_cast<int32_t>(FieldType::kByteSet) ||
           code == static_cast<int32_t>(FieldType::kMemo);
}

// Bytes a field of this type takes in the record: 1, 2, 4 or 8; 0 for Text
// (its text length decides); -1 for a code outside 1..12.
int32_t FieldSize(int32_t type);

}  // namespace store
