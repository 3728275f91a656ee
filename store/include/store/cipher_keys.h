#pragma once
// One key pair of a protected exam-library file: the password's check value
// and RC4 base state. Each byte at file offset q is XORed with output byte
// 36 + (q mod 4096) of an RC4 stream keyed by its 4096-byte block B: W(B),
// the 32-character check value and W(B) XOR B, where W(B) is word B of the
// password's own RC4 stream. So each byte depends only on its offset and the
// password.
//
// What a pair computes depends on nothing but the password, so it keeps what
// it has computed: the block words, and the key streams of the blocks it
// touched last (see Crypt). Those are key material, never file contents:
// another process's writes are seen by the next read as before.
//
// Used by one thread at a time (the cache makes const calls mutate).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/rc4.h"

namespace store {

class CipherKeys {
public:
    CipherKeys() = default;
    // Empty password: the pair that is not in force.
    explicit CipherKeys(std::string_view password);

    bool in_force() const { return !check_value_.empty(); }
    const std::string& check_value() const { return check_value_; }
    // Same check value and same base state.
    bool SameAs(const CipherKeys& other) const;

    // XORs n bytes that belong at file offset with their key stream. Every
    // byte must lie at or behind the plain prefix (the caller skips it).
    //
    // A block's stream is generated once up to the furthest byte asked of
    // it, for the few blocks touched last: reading or writing fields one
    // after another in a block costs one key schedule and at most 4096
    // stream bytes in all, instead of a key schedule and a discard up to
    // each field. A range of a memo block or more (records, memo runs,
    // scans) completes the streams of whole aligned groups of three blocks,
    // generated side by side (Rc4KeystreamGroup): such ranges come one after
    // another, so the rest of the group is what the next ones need, made at
    // about twice the speed.
    void Crypt(int64_t offset, uint8_t* data, size_t n) const;

private:
    static constexpr size_t kBlockSize = 4096;
    static constexpr size_t kCachedBlocks = 8;
    static constexpr size_t kWholeBlockRange = 512;

    // The key stream of one block, positions 36 .. 36 + generated - 1 of its
    // RC4 stream; `state` stands right behind them.
    struct BlockStream {
        uint32_t block = 0;
        size_t generated = 0;
        uint64_t last_use = 0;
        Rc4State state{};
        std::array<uint8_t, kBlockSize> bytes{};
    };

    uint32_t BlockWord(uint32_t block) const;
    // The cache slot of the block, started when it has none (replacing the
    // least recently used one), stamped as the most recently used.
    BlockStream& SlotOf(uint32_t block) const;
    // The block's stream, generated at least up to `end` (at most 4096).
    const uint8_t* StreamOf(uint32_t block, size_t end) const;
    // The block's whole stream; completes those of its group alongside.
    const uint8_t* WholeStreamOf(uint32_t block) const;
    void StartBlock(BlockStream& stream, uint32_t block) const;

    std::string check_value_;
    Rc4State base_{};
    // W(B) for B = 0 .. size - 1, and the password's stream positioned right
    // behind them: each word is generated once per key pair, so a read near
    // the end of a large file costs what one near its start does.
    mutable std::vector<uint32_t> words_;
    mutable Rc4State stream_{};
    // Up to kCachedBlocks streams, the least recently used one replaced.
    mutable std::vector<BlockStream> blocks_;
    mutable uint64_t uses_ = 0;
};

}  // namespace store
