/*
 * Computes the standard zlib CRC-32 of a byte range and returns it as a signed 32-bit value.
 */
#include "store/crc32.h"

#include <zlib.h>

namespace store {

int32_t Crc32Bytes(std::string_view data) {
    const uLong crc = crc32_z(0L, reinterpret_cast<const Bytef*>(data.data()), data.size());
    // The unsigned checksum is reinterpreted bit for bit, so 0xFFFFFFFF comes back as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(crc));
}

}  // namespace store
