#pragma once
// The header block and the data blocks of an .EDT as value types that encode
// and decode their exact bytes (layout in database_format.h).

#include <array>
#include <cstdint>

#include "store/database_format.h"

namespace store {

struct MemoFileHeader {
    std::array<char, 4> magic{'W', 'E', 'D', 'T'};
    int32_t version = format::kVersion;
    double created = 0;
    int32_t block_count = 1;
    int32_t free_count = 0;
    int32_t first_free = 0;
    int32_t reserved = 0;

    bool HasMagic() const;
    void EncodeTo(uint8_t* out) const;  // kMemoHeaderSize bytes
    static MemoFileHeader DecodeFrom(const uint8_t* in);
};

struct MemoBlock {
    int32_t previous = 0;
    int32_t next = 0;
    int32_t length = 0;  // 1..500 in a used block, 0 in a free one
    std::array<uint8_t, format::kMemoBlockDataSize> data{};

    void EncodeTo(uint8_t* out) const;  // kMemoBlockSize bytes
    static MemoBlock DecodeFrom(const uint8_t* in);
};

}  // namespace store
