/*
 * Maps the first page of an open file, on the file systems IsLocalFileSystem lists, so that reads
 * and writes there become memory copies. Map claims a slot in the mapped-region guard and
 * registers the mapping so that a bus error on it is caught. Read and Write check the guard after
 * each copy, and the first fault found unmaps the page and sets given_up_.
 */
#include "store/mapped_file_start.h"

#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

namespace store {
namespace {

bool IsLocalFileSystem(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case RAMFS_MAGIC:
        case OVERLAYFS_SUPER_MAGIC: return true;
        default: return false;
    }
}

}  // namespace

bool MappedFileStart::Read(int64_t offset, void* buffer, size_t n) {
    if (!Covers(offset, n)) return false;
    std::memcpy(buffer, base_ + offset, n);
    return !Faulted();
}

bool MappedFileStart::Write(int64_t offset, const void* data, size_t n) {
    if (!Covers(offset, n)) return false;
    std::memcpy(base_ + offset, data, n);
    return !Faulted();
}

bool MappedFileStart::Faulted() {
    // The global fault count is read first, so the common no-fault path skips the slot check.
    if (MappedRegionFaults() == 0 || !MappedRegionFaulted(slot_)) return false;
    Unmap();
    given_up_ = true;
    return true;
}

void MappedFileStart::Map() {
    // One try per open: a file system that does not qualify stays on calls.
    given_up_ = true;
    if (!IsLocalFileSystem(fd_)) return;
    const long page = ::sysconf(_SC_PAGESIZE);
    // The mapping is one page long, so a page smaller than kMappedBytes cannot hold the bytes it
    // must cover.
    if (page <= 0 || page < kMappedBytes) return;
    const int slot = ClaimMappedRegionSlot();
    if (slot == kNoSlot) return;
    const int protection = writable_ ? PROT_READ | PROT_WRITE : PROT_READ;
    void* base = ::mmap(nullptr, size_t(page), protection, MAP_SHARED, fd_, 0);
    // The slot is claimed before mmap and released when mmap fails, so a failed map holds no slot.
    if (base == MAP_FAILED) {
        ReleaseMappedRegionSlot(slot);
        return;
    }
    // The handler is installed before the region is noted, so the mapping is guarded before any
    // access through base_.
    GuardMappedRegions();
    NoteMappedRegion(slot, base, uint64_t(page), writable_);
    base_ = static_cast<uint8_t*>(base);
    length_ = size_t(page);
    slot_ = slot;
    given_up_ = false;
}

void MappedFileStart::Unmap() {
    if (base_ == nullptr) return;
    // The range is forgotten before munmap, so the handler stops matching addresses that may later
    // belong to another mapping.
    ForgetMappedRegion(slot_);
    ::munmap(base_, length_);
    ReleaseMappedRegionSlot(slot_);
    base_ = nullptr;
    length_ = 0;
    slot_ = kNoSlot;
}

}  // namespace store
