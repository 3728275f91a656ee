/*
 * Encodes and decodes the memo file header and memo blocks at fixed byte offsets. The header takes
 * 32 bytes: magic, version, a double creation time, block count, free count, first free block and
 * a reserved field. Decoding checks nothing; HasMagic and the callers decide whether a header can
 * be used.
 */
#include "store/memo_format.h"

#include <cstring>

#include "store/byte_order.h"

namespace store {

bool MemoFileHeader::HasMagic() const {
    return std::memcmp(magic.data(), format::kMemoMagic, 4) == 0;
}

void MemoFileHeader::EncodeTo(uint8_t* out) const {
    std::memcpy(out, magic.data(), 4);
    StoreI32(out + 4, version);
    StoreDouble(out + 8, created);
    StoreI32(out + 16, block_count);
    StoreI32(out + 20, free_count);
    StoreI32(out + 24, first_free);
    StoreI32(out + 28, reserved);
}

MemoFileHeader MemoFileHeader::DecodeFrom(const uint8_t* in) {
    MemoFileHeader h;
    std::memcpy(h.magic.data(), in, 4);
    h.version = LoadI32(in + 4);
    h.created = LoadDouble(in + 8);
    h.block_count = LoadI32(in + 16);
    h.free_count = LoadI32(in + 20);
    h.first_free = LoadI32(in + 24);
    h.reserved = LoadI32(in + 28);
    return h;
}

void MemoBlock::EncodeTo(uint8_t* out) const {
    StoreI32(out, previous);
    StoreI32(out + 4, next);
    StoreI32(out + 8, length);
    // The whole data array is copied whatever length says, so out must hold the link fields plus
    // data.size() bytes.
    std::memcpy(out + format::kMemoBlockLinkSize, data.data(), data.size());
}

MemoBlock MemoBlock::DecodeFrom(const uint8_t* in) {
    MemoBlock b;
    b.previous = LoadI32(in);
    b.next = LoadI32(in + 4);
    b.length = LoadI32(in + 8);
    std::memcpy(b.data.data(), in + format::kMemoBlockLinkSize, b.data.size());
    return b;
}

}  // namespace store
