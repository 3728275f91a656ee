#pragma once
// An index file of a database (magic "WENX", never enciphered): a B+ tree of
// fixed-size keys made from up to 8 fields of the record, each leaf entry
// carrying the 0-based number of its record. Nothing in the system creates
// one; the engine keeps an opened one up to date.
//
// Header (224 bytes): magic[4] version:int32 unused[8] collation:int32
// key_flags:int32 page_count:int32 free_page_count:int32
// first_free_page:int32 root_page:int32 page_size:int32 key_size:int32
// key_field_count:int32 key_field_names[8][17] key_field_types:int32[8]
// reserved:int32.
//
// Page n at n * page size, page 0 the header. A page: flags:uint16 (bit 0
// inner, bit 1 free) count:uint16, then entries of a 4-byte number and a
// key. A leaf holds (record, key) entries in key order; an inner page holds
// (child_i, key_i) for i < count and child_count behind them: child_i holds
// the keys up to key_i, child_count those from key_(count-1) on (equal keys
// may sit on both sides of a separator). A free page: flags 2, previous free
// page at byte 4, next at byte 8.
//
// Each update locks the file whole, works on at most 18 cached pages and
// writes the changed ones and the header at its end.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "store/database_header.h"
#include "store/file_seam.h"

namespace store {

namespace index_format {
inline constexpr int kHeaderSize = 224;
inline constexpr int kMaxKeyFields = 8;
inline constexpr int kMaxKeySize = 80;
inline constexpr int kMinPageSize = 512;
inline constexpr int kMaxPageSize = 65536;  // keeps a page's key count in 16 bits
inline constexpr uint16_t kInnerPage = 1;
inline constexpr uint16_t kFreePage = 2;
inline constexpr int32_t kFoldAsciiCase = 1;  // key flags
inline constexpr int32_t kDropSpaces = 2;
}  // namespace index_format

struct IndexFileHeader {
    std::array<char, 4> magic{'W', 'E', 'N', 'X'};
    int32_t version = 0;
    std::array<uint8_t, 8> unused{};
    int32_t collation = 0;
    int32_t key_flags = 0;
    int32_t page_count = 2;
    int32_t free_page_count = 0;
    int32_t first_free_page = 0;
    int32_t root_page = 1;
    int32_t page_size = 512;
    int32_t key_size = 0;
    int32_t key_field_count = 0;
    std::array<std::array<char, 17>, 8> key_field_names{};
    std::array<int32_t, 8> key_field_types{};  // FieldType code, or -N: Text key of N bytes
    int32_t reserved = 0;

    void EncodeTo(uint8_t* out) const;  // kHeaderSize bytes
    static IndexFileHeader DecodeFrom(const uint8_t* in);
};

class IndexFile {
public:
    IndexFile();
    ~IndexFile();

    // Opens plain with the database's access and sharing (failure -30),
    // locks it whole while the header is read and checked against the
    // database's fields and version: -31 damaged, -32 version, -43 unknown field, -49
    // file too short, -53 size and -54 type unlike the field.
    int32_t Open(FileSystem& fs, const std::string& path, FileAccess access, ShareMode share,
                 const std::vector<FieldDescriptor>& fields, const DatabaseHeader& database);
    void Close();
    const std::string& path() const { return path_; }
    const IndexFileHeader& header() const { return header_; }
    int32_t key_size() const { return header_.key_size; }

    // The key of a record image: the key fields' bytes in key-field order,
    // text keys normalised (bytes behind the text's NUL cleared, spaces
    // dropped and ASCII letters folded as the key flags say).
    std::string KeyOf(const uint8_t* image) const;
    // <0, 0, >0 as key a sorts before, with or after key b (field by field,
    // by the fields' types).
    int Compare(const uint8_t* a, const uint8_t* b) const;

    int32_t Insert(const std::string& key, int32_t record);
    // -58 when the (key, record) entry is not in the index.
    int32_t Remove(const std::string& key, int32_t record);
    // Resets the file to an empty tree of two pages.
    int32_t Reset();
    // Every (key, record) entry in key order.
    int32_t Entries(std::vector<std::pair<std::string, int32_t>>* entries);

private:
    class Update;
    struct KeyField {
        int32_t type;    // FieldType code
        int32_t offset;  // in the record image
        int32_t size;
    };

    std::unique_ptr<File> file_;
    std::string path_;
    IndexFileHeader header_;
    std::vector<KeyField> key_fields_;
};

}  // namespace store
