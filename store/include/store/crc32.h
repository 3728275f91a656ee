#pragma once
// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320),
// computed by zlib.

#include <cstdint>
#include <string_view>

namespace store {

// The checksum as a signed 32-bit number: values of 0x80000000 and above come
// out negative, which is how they are shown and stored as text. Empty data
// give 0.
int32_t Crc32Bytes(std::string_view data);

}  // namespace store
