#pragma once
// Keeps file maps from ending the program. When another program shortens a
// mapped file, touching a page that is no longer in the file raises SIGBUS,
// which would end the program. So every mapped region of a file is
// registered here, with a slot of its own:
//
// - a SIGBUS whose address lies in a registered region is answered by
//   mapping a page of zeros in place of the vanished page (only pages wholly
//   past the new end of the file fault, so no data is hidden), and the slot
//   is marked as faulted; the access then goes on;
// - the owner of the region looks at the mark after its accesses and takes
//   nothing read from zeros as the file's. The mark stays until the slot is
//   released.
//
// A SIGBUS anywhere else goes to the handler that was there before (in the
// end the default, which ends the program as before).

#include <cstdint>

namespace store {

// Installs the SIGBUS handler once per process; later calls do nothing.
void GuardMappedRegions();

// A region of a mapped file. One per open file; Release frees it. kNoSlot
// when every slot is taken (the file is then used without a map).
inline constexpr int kNoSlot = -1;
int ClaimMappedRegionSlot();
void ReleaseMappedRegionSlot(int slot);

// The mapping of the slot's file now starts at `base` and covers at least
// `bytes` (a fault at any address in it is the file's); `bytes` only grows
// while the base stays. A new base replaces the region.
void NoteMappedRegion(int slot, const void* base, uint64_t bytes);
// The file's mapping is gone; its addresses belong to no file any more.
void ForgetMappedRegion(int slot);
// True once an access to the slot's region met a page that had gone.
bool MappedRegionFaulted(int slot);

// How many mapped accesses met a vanished page in this process: 0 as long
// as none did, so that a check after each access costs nothing.
uint64_t MappedRegionFaults();

}  // namespace store
