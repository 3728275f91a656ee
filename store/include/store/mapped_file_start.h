#pragma once
// The first bytes of an open file reached through a shared map instead of
// read and write calls. They hold the headers that every append and every
// memo write reads and rewrites: the record count and next serial of a
// table, the block count and free list of a memo file. Where a call costs
// more than the rest of the work on those bytes (virtual machines, where
// schools' servers and many laptops run), the calls for them made up a third
// of an append.
//
// A shared map of a local file is the file's own page in the page cache:
// what it reads is what a read call returns at that moment, also right
// after another process wrote, and what it writes is seen at once by the
// read calls of every other process. The byte locks around these bytes work
// as before. Nothing is kept between accesses.
//
// The map is used only where that holds and nothing else changes:
// - on local file systems; over a network the client's cache of a map is not
//   kept in step with another machine's writes the way a call under a byte
//   lock is;
// - once the file has been seen to reach past the mapped bytes, so that a
//   read through the map returns what a call would;
// - behind the SIGBUS guard (mapped_region_guard.h): when another program
//   empties the file, the access that meets the vanished page is answered
//   from zeros, seen as such, and made again by a call, which then gives the
//   usual short read; the map is not used again for this open.

#include <cstddef>
#include <cstdint>

#include "store/mapped_region_guard.h"

namespace store {

class MappedFileStart {
public:
    // Bytes reached through the map, from offset 0: the largest header
    // rewritten in normal work (a memo file's block 0).
    static constexpr int64_t kMappedBytes = 512;

    // `fd` stays the caller's; `writable` maps for writing too.
    MappedFileStart(int fd, bool writable) : fd_(fd), writable_(writable) {}
    ~MappedFileStart() { Unmap(); }
    MappedFileStart(const MappedFileStart&) = delete;
    MappedFileStart& operator=(const MappedFileStart&) = delete;

    // A completed call showed that the file reaches at least `end`; the map
    // is made the first time that covers the mapped bytes.
    void NoteFileReaches(int64_t end) {
        if (base_ == nullptr && !given_up_ && end >= kMappedBytes) Map();
    }
    // The file was cut to `length` by this open.
    void NoteLengthSet(int64_t length) {
        if (length < kMappedBytes) Unmap();
    }

    // Copy from or into the file through the map. False when the range is
    // not mapped or the file was emptied under the map: the caller then
    // makes the call.
    bool Read(int64_t offset, void* buffer, size_t n);
    bool Write(int64_t offset, const void* data, size_t n);

private:
    bool Covers(int64_t offset, size_t n) const {
        return base_ != nullptr && offset >= 0 && offset <= kMappedBytes &&
               n <= size_t(kMappedBytes - offset);
    }
    // True, and the map given up, when an access met a vanished page.
    bool Faulted();
    void Map();
    void Unmap();

    int fd_;
    bool writable_;
    uint8_t* base_ = nullptr;
    size_t length_ = 0;
    int slot_ = kNoSlot;
    bool given_up_ = false;
};

}  // namespace store
