/*
 * Every load builds its value from single bytes with shifts, lowest byte first, and every store
 * writes them back the same way, so the result does not depend on the host's byte order. Floating
 * values are stored as the bit pattern of the integer of the same width, copied with memcpy.
 */
#pragma once
// Little-endian integers and IEEE numbers in byte buffers, as every exam-
// library file stores them. Callers check that the bytes are there.

#include <cstdint>
#include <cstring>

namespace store {

// Bytes 01 02 00 00 give 0x0201, that is 513.
inline uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Values from 2^31 up come out negative: FF FF FF FF gives -1.
inline int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(LoadU32(p)); }
inline uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The low word lies at p and the high word at p + 4.
inline uint64_t LoadU64(const uint8_t* p) { return LoadU32(p) | uint64_t(LoadU32(p + 4)) << 32; }
inline double LoadDouble(const uint8_t* p) {
    uint64_t bits = LoadU64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline float LoadFloat(const uint8_t* p) {
    uint32_t bits = LoadU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Each uint8_t cast keeps only the low eight bits of its shifted value.
inline void StoreU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void StoreI32(uint8_t* p, int32_t v) { StoreU32(p, static_cast<uint32_t>(v)); }
inline void StoreU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreU64(uint8_t* p, uint64_t v) {
    StoreU32(p, uint32_t(v));
    StoreU32(p + 4, uint32_t(v >> 32));
}
inline void StoreDouble(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    StoreU64(p, bits);
}
inline void StoreFloat(uint8_t* p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof v);
    StoreU32(p, bits);
}

}  // namespace store
