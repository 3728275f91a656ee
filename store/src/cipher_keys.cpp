/*
 * Derives a keystream for each block from a password and XORs it over file bytes, so the same
 * Crypt call both enciphers and deciphers. The password's RC4 schedule is kept as base_. A stream
 * continued from it yields one 32-bit word per block, and each block's own RC4 key is built from
 * that word, the password check value and the block number. Block streams live in a few slots that
 * are reused least-recently-used. Each is grown lazily, either to the byte range asked for or, for
 * large requests, a whole aligned group of blocks at once. These caches change inside const
 * methods.
 */
#include "store/cipher_keys.h"

#include <algorithm>
#include <cstring>

#include "store/byte_order.h"
#include "store/password_check.h"

namespace store {
namespace {

constexpr size_t kBlockKeySize = 40;
constexpr size_t kBlockKeyDiscard = 36;
constexpr size_t kWordsAhead = 256;

// data ^= stream, eight bytes at a time.
void XorInto(uint8_t* data, const uint8_t* stream, size_t n) {
    size_t k = 0;
    // memcpy into words sidesteps unaligned and type-punned access on the buffers passed in.
    for (; k + 8 <= n; k += 8) {
        uint64_t a, b;
        std::memcpy(&a, data + k, 8);
        std::memcpy(&b, stream + k, 8);
        a ^= b;
        std::memcpy(data + k, &a, 8);
    }
    for (; k < n; ++k) data[k] ^= stream[k];
}

}  // namespace

CipherKeys::CipherKeys(std::string_view password) {
    // An empty password leaves base_ and check_value_ at their defaults.
    if (password.empty()) return;
    Rc4KeySchedule(reinterpret_cast<const uint8_t*>(password.data()), password.size(), base_);
    check_value_ = MakePasswordCheckValue(password);
}

bool CipherKeys::SameAs(const CipherKeys& other) const {
    return check_value_ == other.check_value_ && base_.i == other.base_.i &&
           base_.j == other.base_.j && std::memcmp(base_.s, other.base_.s, sizeof base_.s) == 0;
}

uint32_t CipherKeys::BlockWord(uint32_t block) const {
    if (words_.size() <= block) {
        if (words_.empty()) stream_ = base_;
        // Some words ahead, so that a walk through the file does not come
        // back here for every block.
        const size_t missing = block + kWordsAhead - words_.size();
        std::vector<uint8_t> bytes(missing * 4);
        Rc4Keystream(bytes.data(), bytes.size(), stream_);
        for (size_t k = 0; k < missing; ++k) words_.push_back(LoadU32(&bytes[k * 4]));
    }
    return words_[block];
}

void CipherKeys::StartBlock(BlockStream& stream, uint32_t block) const {
    const uint32_t word = BlockWord(block);
    uint8_t key[kBlockKeySize];
    // The 40-byte key is the block word, the first 32 bytes of the check value, and then the word
    // XOR the block number.
    StoreU32(key, word);
    std::memcpy(key + 4, check_value_.data(), 32);
    StoreU32(key + 36, word ^ block);
    Rc4KeySchedule(key, sizeof key, stream.state);
    // The first 36 bytes of each block's stream are skipped before any byte is used.
    Rc4Discard(kBlockKeyDiscard, stream.state);
    stream.block = block;
    stream.generated = 0;
}

CipherKeys::BlockStream& CipherKeys::SlotOf(uint32_t block) const {
    auto found = std::find_if(blocks_.begin(), blocks_.end(),
                              [&](const BlockStream& s) { return s.block == block; });
    BlockStream* stream;
    if (found != blocks_.end()) {
        stream = &*found;
    } else {
        if (blocks_.size() < kCachedBlocks) {
            // Reserving the full capacity up front keeps earlier references into blocks_ valid as
            // slots are added, which WholeStreamOf relies on while it takes further slots.
            blocks_.reserve(kCachedBlocks);
            stream = &blocks_.emplace_back();
        } else {
            // When every slot is taken, the least recently used one is restarted for this block.
            stream = &*std::min_element(blocks_.begin(), blocks_.end(),
                                        [](const BlockStream& a, const BlockStream& b) {
                                            return a.last_use < b.last_use;
                                        });
        }
        StartBlock(*stream, block);
    }
    stream->last_use = ++uses_;
    return *stream;
}

const uint8_t* CipherKeys::StreamOf(uint32_t block, size_t end) const {
    BlockStream& stream = SlotOf(block);
    // Only the missing tail up to end is generated; bytes made earlier are kept and reused.
    if (stream.generated < end) {
        Rc4Keystream(stream.bytes.data() + stream.generated, end - stream.generated, stream.state);
        stream.generated = end;
    }
    return stream.bytes.data();
}

const uint8_t* CipherKeys::WholeStreamOf(uint32_t block) const {
    BlockStream& stream = SlotOf(block);
    if (stream.generated == kBlockSize) return stream.bytes.data();
    // The other blocks of its aligned group are taken after it, so the slot
    // just stamped is not the one replaced.
    const uint32_t first = block - block % kRc4GroupSize;
    BlockStream* members[kRc4GroupSize];
    Rc4Output outputs[kRc4GroupSize];
    for (size_t k = 0; k < kRc4GroupSize; ++k) {
        const uint32_t number = first + uint32_t(k);
        BlockStream& member = number == block ? stream : SlotOf(number);
        members[k] = &member;
        // A member that is already full contributes an output of zero length.
        outputs[k] = {member.bytes.data() + member.generated, kBlockSize - member.generated, &member.state};
    }
    Rc4KeystreamGroup(outputs, kRc4GroupSize);
    for (BlockStream* member : members) member->generated = kBlockSize;
    return stream.bytes.data();
}

void CipherKeys::Crypt(int64_t offset, uint8_t* data, size_t n) const {
    // Large requests fill whole blocks in groups, while smaller ones generate just the bytes they
    // touch.
    const bool whole_blocks = n >= kWholeBlockRange;
    while (n > 0) {
        // Example: an offset of kBlockSize + 10 starts in block 1 at byte 10, and at most
        // kBlockSize - 10 bytes are taken from it before moving on.
        const auto block = static_cast<uint32_t>(offset / int64_t(kBlockSize));
        const auto in_block = static_cast<size_t>(offset % int64_t(kBlockSize));
        const size_t take = std::min(n, kBlockSize - in_block);
        const uint8_t* stream =
            (whole_blocks ? WholeStreamOf(block) : StreamOf(block, in_block + take)) + in_block;
        XorInto(data, stream, take);
        data += take;
        offset += static_cast<int64_t>(take);
        n -= take;
    }
}

}  // namespace store
