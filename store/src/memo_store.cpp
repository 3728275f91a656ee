#include "store/memo_store.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "store/database_error.h"
#include "store/file_locking.h"

namespace store {
namespace {

constexpr int64_t kBlockSize = format::kMemoBlockSize;
constexpr int32_t kDataSize = format::kMemoBlockDataSize;

int32_t FileCode(FileError e) {
    const int32_t code = MapFileError(e);
    return code == dberr::kOk ? dberr::kMemoAccessFailed : code;
}

bool LengthIsSane(int32_t length) { return length >= 0 && length <= kDataSize; }

// Room kept by the thread from one memo write to the next: an export
// appends question after question, and allocating the blocks and their
// bytes afresh for each cost more than filling them. The room a large value
// took is given back when the write ends.
template <typename T>
class KeptScratch {
public:
    KeptScratch() : items_(Items()) { items_.clear(); }
    ~KeptScratch() {
        if (items_.capacity() * sizeof(T) > kKeptBytes) std::vector<T>().swap(items_);
    }
    KeptScratch(const KeptScratch&) = delete;
    KeptScratch& operator=(const KeptScratch&) = delete;
    std::vector<T>& get() { return items_; }

private:
    static constexpr size_t kKeptBytes = 64 * 1024;
    static std::vector<T>& Items() {
        thread_local std::vector<T> items;
        return items;
    }
    std::vector<T>& items_;
};

// Holds the lock of bytes [offset, offset + length) of the .EDT for a
// scope: one block's lock byte, or the lock bytes of consecutive blocks and
// what lies between them (bytes nobody locks alone).
class RangeLock {
public:
    RangeLock(File& file, int64_t offset, int64_t length = 1)
        : file_(file), offset_(offset), length_(length) {
        code_ = LockResultCode(LockRangeWithRetry(file_, offset_, length_), true);
    }
    ~RangeLock() {
        if (code_ == dberr::kOk) file_.Unlock(offset_, length_);
    }
    int32_t code() const { return code_; }

private:
    File& file_;
    int64_t offset_;
    int64_t length_;
    int32_t code_;
};

// Holds byte 0 of the .EDT for a whole write. The lock of the last run of
// blocks may be kept until then and is released with byte 0 in one call:
// this process holds nothing else of the file in between, so the unlock of
// [0, end) frees exactly these two.
class HeaderHold {
public:
    explicit HeaderHold(File& file)
        : file_(file), code_(LockResultCode(LockRangeWithRetry(file, 0, 1), true)) {}
    ~HeaderHold() {
        if (code_ == dberr::kOk) file_.Unlock(0, end_);
    }
    HeaderHold(const HeaderHold&) = delete;
    HeaderHold& operator=(const HeaderHold&) = delete;
    int32_t code() const { return code_; }
    // A range [offset, offset + length) this process holds, released with byte 0.
    void ReleaseWith(int64_t offset, int64_t length) { end_ = std::max(end_, offset + length); }

private:
    File& file_;
    int32_t code_;
    int64_t end_ = 1;
};

}  // namespace

// Reads and writes blocks between a first header read and a last header
// write, with byte 0 held throughout.
class MemoStore::Writer {
public:
    explicit Writer(EncryptedFile& file) : file_(file) {}

    int32_t ReadHeader() {
        uint8_t bytes[format::kMemoHeaderSize];
        size_t got = 0;
        FileError e = file_.ReadAt(0, bytes, sizeof bytes, &got);
        if (e != FileError::kNone) return FileCode(e);
        if (got < sizeof bytes) return dberr::kMemoAccessFailed;
        header_ = MemoFileHeader::DecodeFrom(bytes);
        if (!header_.HasMagic() || header_.block_count < 1 || header_.free_count < 0 ||
            header_.first_free < 0 || header_.first_free >= header_.block_count) {
            return dberr::kMemoAccessFailed;
        }
        return dberr::kOk;
    }

    int32_t WriteHeader() {
        uint8_t bytes[format::kMemoHeaderSize];
        header_.EncodeTo(bytes);
        FileError e = file_.WriteAt(0, bytes, sizeof bytes);
        return e == FileError::kNone ? dberr::kOk : FileCode(e);
    }

    bool InRange(int32_t number) const { return number >= 1 && number < header_.block_count; }

    int32_t Read(int32_t number, MemoBlock* block) {
        if (!InRange(number)) return dberr::kMemoAccessFailed;
        RangeLock lock(file_.raw(), number * kBlockSize);
        if (lock.code() != dberr::kOk) return lock.code();
        uint8_t bytes[kBlockSize];
        size_t got = 0;
        FileError e = file_.ReadAt(number * kBlockSize, bytes, sizeof bytes, &got);
        if (e != FileError::kNone) return FileCode(e);
        if (got < sizeof bytes) return dberr::kMemoAccessFailed;
        *block = MemoBlock::DecodeFrom(bytes);
        return LengthIsSane(block->length) ? dberr::kOk : dberr::kMemoAccessFailed;
    }

    int32_t Write(int32_t number, const MemoBlock& block) { return WriteBlocks({number}, {block}); }

    // Writes blocks[k] as block numbers[k], each block locked while it is
    // written. A run of consecutive numbers (a chain appended at the end of
    // the file) goes in one write under one lock of the run's lock bytes.
    // With `hold`, the lock of the last run is kept and handed to it, to be
    // released with the header byte when the write ends.
    int32_t WriteBlocks(const std::vector<int32_t>& numbers, const std::vector<MemoBlock>& blocks,
                        HeaderHold* hold = nullptr) {
        for (size_t first = 0; first < numbers.size();) {
            size_t end = first + 1;
            while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) ++end;
            const int64_t offset = numbers[first] * kBlockSize;
            const int64_t lock_length = int64_t(end - first - 1) * kBlockSize + 1;
            const bool kept = hold != nullptr && end == numbers.size();
            FileError locked = LockRangeWithRetry(file_.raw(), offset, lock_length);
            if (locked != FileError::kNone) return LockResultCode(locked, true);
            KeptScratch<uint8_t> scratch;
            std::vector<uint8_t>& run = scratch.get();
            run.resize((end - first) * size_t(kBlockSize));
            for (size_t k = first; k < end; ++k) blocks[k].EncodeTo(&run[(k - first) * size_t(kBlockSize)]);
            FileError e = file_.WriteAt(offset, run.data(), run.size());
            if (kept) {
                hold->ReleaseWith(offset, lock_length);
            } else {
                file_.raw().Unlock(offset, lock_length);
            }
            if (e != FileError::kNone) return FileCode(e);
            first = end;
        }
        return dberr::kOk;
    }

    // The blocks of a chain in order; a chain longer than the file has
    // blocks, or one that leaves the file, is damaged.
    int32_t Chain(int32_t first, std::vector<int32_t>* blocks) {
        std::unordered_set<int32_t> seen;
        for (int32_t b = first; b > 0;) {
            if (!seen.insert(b).second) return dberr::kMemoAccessFailed;
            MemoBlock block;
            if (int32_t code = Read(b, &block)) return code;
            blocks->push_back(b);
            b = block.next;
        }
        return dberr::kOk;
    }

    // Appends `pieces` block numbers for a chain to *blocks, in this order of
    // preference: the next unused blocks of the old chain, the head of the
    // free list, a new block at the end of the file. `in_use` holds the
    // blocks that no free list may lead to (the old chain, those taken).
    int32_t TakeBlocks(size_t pieces, const std::vector<int32_t>& old_chain,
                       std::unordered_set<int32_t>* in_use, std::vector<int32_t>* blocks) {
        for (size_t k = 0; k < pieces; ++k) {
            int32_t number;
            if (k < old_chain.size()) {
                number = old_chain[k];
            } else if (header_.first_free != 0) {
                if (int32_t code = PopFree(*in_use, &number)) return code;
                in_use->insert(number);
                took_free_ = header_changed_ = true;
            } else {
                if (header_.block_count == INT32_MAX) return dberr::kMemoAccessFailed;
                number = header_.block_count++;
                header_changed_ = true;
            }
            blocks->push_back(number);
        }
        return dberr::kOk;
    }

    // Blocks taken off the free list are recorded as taken before they are
    // filled: a failure part-way then loses them instead of leaving them on
    // the list while a chain uses them.
    int32_t RecordFreeBlocksTaken() { return took_free_ ? WriteHeader() : dberr::kOk; }

    bool header_changed() const { return header_changed_; }
    void set_header_changed() { header_changed_ = true; }

    // Takes the head of the free list. Its successor becomes the head, whose
    // previous link is then meaningless; Unlink never follows it.
    int32_t PopFree(const std::unordered_set<int32_t>& in_use, int32_t* number) {
        const int32_t head = header_.first_free;
        MemoBlock block;
        if (int32_t code = Read(head, &block)) return code;
        if (block.length != 0 || in_use.count(head) || block.next < 0 ||
            block.next >= header_.block_count) {
            return dberr::kMemoAccessFailed;  // a free list that runs into used blocks
        }
        header_.first_free = block.next;
        header_.free_count = std::max(header_.free_count - 1, 0);
        *number = head;
        return dberr::kOk;
    }

    // Frees blocks (the rest of an old chain) onto the head of the free list.
    int32_t FreeBlocks(const std::vector<int32_t>& blocks) {
        const int32_t old_head = header_.first_free;
        if (std::find(blocks.begin(), blocks.end(), old_head) != blocks.end()) {
            return dberr::kMemoAccessFailed;  // the free list runs into this chain
        }
        std::vector<MemoBlock> freed(blocks.size());
        for (size_t k = 0; k < blocks.size(); ++k) {
            freed[k].previous = k == 0 ? 0 : blocks[k - 1];
            freed[k].next = k + 1 < blocks.size() ? blocks[k + 1] : old_head;
        }
        if (int32_t code = WriteBlocks(blocks, freed)) return code;
        if (old_head != 0) {
            MemoBlock head;
            if (int32_t code = Read(old_head, &head)) return code;
            head.previous = blocks.back();
            if (int32_t code = Write(old_head, head)) return code;
        }
        header_.first_free = blocks.front();
        header_.free_count += static_cast<int32_t>(blocks.size());
        return dberr::kOk;
    }

    // Cuts free blocks off the end of the file.
    int32_t CutTrailingFreeBlocks() {
        int32_t b = header_.block_count - 1;
        for (; b >= 1; --b) {
            MemoBlock block;
            if (int32_t code = Read(b, &block)) return code;
            if (block.length != 0) break;
            if (int32_t code = Unlink(b, block)) return code;
            header_.free_count = std::max(header_.free_count - 1, 0);
        }
        header_.block_count = b + 1;
        FileError e = file_.SetLength(header_.block_count * kBlockSize);
        return e == FileError::kNone ? dberr::kOk : FileCode(e);
    }

    MemoFileHeader& header() { return header_; }

private:
    int32_t Relink(int32_t number, bool previous_link, int32_t value) {
        if (number == 0) return dberr::kOk;
        MemoBlock block;
        if (int32_t code = Read(number, &block)) return code;
        (previous_link ? block.previous : block.next) = value;
        return Write(number, block);
    }

    int32_t Unlink(int32_t number, const MemoBlock& block) {
        if (number == header_.first_free) {
            header_.first_free = InRange(block.next) ? block.next : 0;
            return Relink(header_.first_free, true, 0);
        }
        if (InRange(block.previous)) {
            if (int32_t code = Relink(block.previous, false, InRange(block.next) ? block.next : 0)) {
                return code;
            }
        }
        if (InRange(block.next)) return Relink(block.next, true, InRange(block.previous) ? block.previous : 0);
        return dberr::kOk;
    }

    EncryptedFile& file_;
    MemoFileHeader header_;
    bool took_free_ = false;
    bool header_changed_ = false;
};

// The blocks of one chain, numbered `numbers[0..count)`, holding `length`
// bytes: 500 in each, the rest in the last. `blocks` come zeroed.
void FillChain(const uint8_t* bytes, size_t length, const int32_t* numbers, size_t count,
               MemoBlock* blocks) {
    for (size_t k = 0; k < count; ++k) {
        MemoBlock& block = blocks[k];
        block.previous = k == 0 ? 0 : numbers[k - 1];
        block.next = k + 1 < count ? numbers[k + 1] : 0;
        const size_t start = k * kDataSize;
        block.length = static_cast<int32_t>(std::min<size_t>(kDataSize, length - start));
        std::memcpy(block.data.data(), bytes + start, size_t(block.length));
    }
}

size_t PiecesOf(size_t length) { return (length + kDataSize - 1) / kDataSize; }

int32_t MemoStore::ReadBlock(int32_t number, MemoBlock* block) {
    uint8_t bytes[kBlockSize];
    size_t got = 0;
    FileError e = file_->ReadAt(number * kBlockSize, bytes, sizeof bytes, &got);
    if (e != FileError::kNone) return FileCode(e);
    if (got < sizeof bytes) return dberr::kMemoAccessFailed;
    *block = MemoBlock::DecodeFrom(bytes);
    return LengthIsSane(block->length) ? dberr::kOk : dberr::kMemoAccessFailed;
}

int32_t MemoStore::Read(int32_t first_block, std::string* value) {
    value->clear();
    if (first_block == 0) return dberr::kOk;
    if (file_ == nullptr || !file_->is_open() || first_block < 0) return dberr::kMemoAccessFailed;
    int64_t length = 0;
    if (FileError e = file_->Length(&length); e != FileError::kNone) return FileCode(e);
    // A chain cannot have more blocks than the file; more means a loop.
    const int64_t block_limit = length / kBlockSize;
    int64_t held = -1;
    int32_t result = dberr::kOk;
    int64_t blocks_read = 0;
    for (int32_t b = first_block; b > 0;) {
        if (++blocks_read > block_limit) {
            result = dberr::kMemoAccessFailed;
            break;
        }
        const int64_t offset = b * kBlockSize;
        if (int32_t code = LockFileRange(file_->raw(), offset, true)) {
            result = code;
            break;
        }
        if (held >= 0 && held != offset) LockFileRange(file_->raw(), held, false);
        held = offset;
        MemoBlock block;
        if ((result = ReadBlock(b, &block)) != dberr::kOk) break;
        value->append(reinterpret_cast<const char*>(block.data.data()), size_t(block.length));
        b = block.next;
    }
    if (held >= 0) LockFileRange(file_->raw(), held, false);
    if (result != dberr::kOk) value->clear();
    return result;
}

int32_t MemoStore::Write(const void* data, size_t length, int32_t old_first_block,
                         int32_t* new_first_block) {
    *new_first_block = 0;
    if (file_ == nullptr || !file_->is_open()) return dberr::kMemoAccessFailed;
    if (old_first_block < 0) return dberr::kMemoAccessFailed;
    // An empty value over no chain changes no byte: nothing to lock or read.
    if (length == 0 && old_first_block == 0) return dberr::kOk;
    HeaderHold header_lock(file_->raw());
    if (header_lock.code() != dberr::kOk) return header_lock.code();
    Writer w(*file_);
    if (int32_t code = w.ReadHeader()) return code;

    std::vector<int32_t> old_chain;
    if (int32_t code = w.Chain(old_first_block, &old_chain)) return code;

    const size_t pieces = PiecesOf(length);
    std::vector<int32_t> blocks;
    blocks.reserve(pieces);
    std::unordered_set<int32_t> in_use(old_chain.begin(), old_chain.end());
    if (int32_t code = w.TakeBlocks(pieces, old_chain, &in_use, &blocks)) return code;
    if (int32_t code = w.RecordFreeBlocksTaken()) return code;

    KeptScratch<MemoBlock> scratch;
    std::vector<MemoBlock>& filled = scratch.get();
    filled.resize(blocks.size());
    FillChain(static_cast<const uint8_t*>(data), length, blocks.data(), blocks.size(), filled.data());
    // The chain's last blocks stay locked to the end only when nothing but
    // the header is written after them.
    const bool frees = old_chain.size() > pieces;
    if (int32_t code = w.WriteBlocks(blocks, filled, frees ? nullptr : &header_lock)) return code;

    if (frees) {
        const std::vector<int32_t> rest(old_chain.begin() + long(pieces), old_chain.end());
        if (int32_t code = w.FreeBlocks(rest)) return code;
        w.set_header_changed();
        const int32_t last = w.header().block_count - 1;
        if (std::find(rest.begin(), rest.end(), last) != rest.end()) {
            if (int32_t code = w.CutTrailingFreeBlocks()) return code;
        }
    }
    if (w.header_changed()) {
        if (int32_t code = w.WriteHeader()) return code;
    }
    *new_first_block = blocks.empty() ? 0 : blocks.front();
    return dberr::kOk;
}

int32_t MemoStore::WriteNewChains(const std::vector<std::string_view>& values,
                                  std::vector<int32_t>* first_blocks) {
    first_blocks->assign(values.size(), 0);
    if (file_ == nullptr || !file_->is_open()) return dberr::kMemoAccessFailed;
    size_t pieces = 0;
    for (std::string_view value : values) pieces += PiecesOf(value.size());
    // Empty values only: no chain, no byte changes.
    if (pieces == 0) return dberr::kOk;
    HeaderHold header_lock(file_->raw());
    if (header_lock.code() != dberr::kOk) return header_lock.code();
    Writer w(*file_);
    if (int32_t code = w.ReadHeader()) return code;

    // Every chain's blocks, value after value, taken as one write per value
    // would take them.
    std::vector<int32_t> blocks;
    blocks.reserve(pieces);
    std::unordered_set<int32_t> in_use;
    const std::vector<int32_t> no_old_chain;
    for (std::string_view value : values) {
        if (int32_t code = w.TakeBlocks(PiecesOf(value.size()), no_old_chain, &in_use, &blocks)) {
            return code;
        }
    }
    if (int32_t code = w.RecordFreeBlocksTaken()) return code;

    KeptScratch<MemoBlock> scratch;
    std::vector<MemoBlock>& filled = scratch.get();
    filled.resize(blocks.size());
    std::vector<int32_t> firsts(values.size(), 0);
    size_t first = 0;
    for (size_t k = 0; k < values.size(); ++k) {
        const size_t count = PiecesOf(values[k].size());
        if (count == 0) continue;
        FillChain(reinterpret_cast<const uint8_t*>(values[k].data()), values[k].size(), &blocks[first],
                  count, &filled[first]);
        firsts[k] = blocks[first];
        first += count;
    }
    if (int32_t code = w.WriteBlocks(blocks, filled, &header_lock)) return code;
    if (w.header_changed()) {
        if (int32_t code = w.WriteHeader()) return code;
    }
    *first_blocks = std::move(firsts);
    return dberr::kOk;
}

int32_t MemoStore::Free(int32_t first_block) {
    int32_t unused;
    return Write(nullptr, 0, first_block, &unused);
}

}  // namespace store
