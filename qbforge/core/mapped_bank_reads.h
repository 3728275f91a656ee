#pragma once
// Banks are read through a memory map of the whole file: a search or the
// statistics over a bank of a gigabyte then cost about what SQLite's own
// fastest scan costs, and grow linearly with the bank. Reading through read
// calls instead (one 1 KB page per call beyond the map) made a bank five
// times larger 40 to 70 times slower. A page cache as large as the bank
// (measured beside the map in bank_bench) costs as much once it is full,
// but fills by those same calls after every change another program makes,
// and holds a second copy of the bank in memory.
//
// A map has one danger: when another program shortens the file, a read of a
// page that was mapped but is no longer in the file raises SIGBUS, which
// would end the program. So the map is guarded:
//
// - every region SQLite maps from a bank (the guarded VFS reports each one,
//   see guarded_bank_vfs.h) is registered here, with a slot of its own;
// - a SIGBUS whose address lies in a registered region is answered by
//   mapping a page of zeros in place of the vanished page (only pages wholly
//   past the new end of the file fault, so no data is hidden), and the slot
//   is marked as damaged; the read then goes on;
// - the bank's statements look at the mark (MappedReadFailed in
//   guarded_bank_vfs.h) after each
//   step and fail as a damaged bank, so what was read from zeros is never
//   taken as a row. The mark stays until the file is closed: the bank is
//   then shorter than its pages, and opening it again says so.
//
// A SIGBUS anywhere else goes to the handler that was there before (in the
// end the default, which ends the program as before).

#include <cstdint>

namespace qbforge {

// Installs the SIGBUS handler once per process; later calls do nothing.
void GuardMappedBankReads();

// A region of a mapped bank. One per open database file; Release frees it.
// Not copyable; kNoSlot when every slot is taken (the file is then read
// without a map).
inline constexpr int kNoSlot = -1;
int ClaimMappedRegionSlot();
void ReleaseMappedRegionSlot(int slot);

// The mapping of the slot's file now starts at `base` and covers at least
// `bytes` (a fault at any address in it is the file's); `bytes` only grows
// while the base stays. A new base replaces the region.
void NoteMappedRegion(int slot, const void* base, uint64_t bytes);
// The file's mapping is gone; its addresses belong to no bank any more.
void ForgetMappedRegion(int slot);
// True once a read of the slot's region met a page that had gone.
bool MappedRegionFaulted(int slot);

// How many mapped reads met a vanished page in this process: 0 as long as
// none did, so that the check after each step costs nothing.
uint64_t MappedReadFaults();

}  // namespace qbforge
