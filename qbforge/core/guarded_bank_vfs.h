#pragma once
// Every SQLite file the program opens (its banks, the temporary bank of the
// duplicate removal, every bank attached for a merge, an export or an
// import) goes through one VFS of our own, a thin layer over SQLite's own
// POSIX one, made the default for the process. It does three things that
// cannot be done from outside SQLite without a race:
//
// - Own files only (bank_own_files.h). SQLite opens, looks for and deletes
//   nothing but the files of a database open through this VFS: a name a
//   journal gives as its super-journal, or that a super-journal lists, is
//   absent for it otherwise, and never deleted. A journal about to be
//   played back that names any super-journal but the bank's own is refused
//   like an untrusted side file, before SQLite reads it.
//
// - Side files (bank_side_files.h). SQLite opens a `-journal` or `-wal`
//   through xOpen and the `-shm` through xShmMap; the layer judges the file
//   right there, each time SQLite is about to use it. A file that is not to
//   be trusted is never opened: the call fails with SQLITE_CANTOPEN and the
//   refusal is noted for the caller (TakeSideFileRefusal), so the bank is
//   refused with a box that names the file. A side file SQLite creates is
//   created here first, exclusively and never through a link, so that a
//   file planted at that moment is seen and refused instead of written to.
//   Checking before sqlite3_open instead would miss a journal planted
//   between the check and SQLite's own open, and would not cover ATTACH.
//   What is judged is the file that the same name reaches a moment later;
//   in a sticky folder nobody else can remove a trusted file in between. In
//   a folder where another user may remove the teacher's files, that user
//   can replace the bank itself, so nothing beside it could be trusted more.
//
// - Mapped reads. Banks are read through a map of the whole file: a search
//   or the statistics over a bank of a gigabyte then cost about what
//   SQLite's own fastest scan costs, and grow linearly with the bank.
//   Reading through read calls instead (one 1 KB page per call beyond the
//   map) made a bank five times larger 40 to 70 times slower. A page cache
//   as large as the bank costs as much once it is full, but fills by those
//   same calls after every change another program makes, and holds a second
//   copy of the bank in memory. Each region SQLite maps from a database
//   file is reported to the SIGBUS guard (store/mapped_region_guard.h) as it
//   is handed out, and forgotten when SQLite unmaps it; the bank's
//   statements look at the guard's mark after each step (MappedReadFailed)
//   and fail as a damaged bank, so what was read from zeros is never taken
//   as a row. The mark stays until the file is closed: the bank is then
//   shorter than its pages, and opening it again says so.

#include <sqlite3.h>

namespace qbforge {

// Registers the VFS as the process's default and installs the SIGBUS
// guard; once per process, later calls do nothing. False when SQLite has no
// POSIX VFS to build on.
bool InstallGuardedBankVfs();

// True when a mapped read of a database file of `db` (main or attached) met
// a page that another program had cut off since it was mapped. Costs nothing
// while no such read happened in the process.
bool MappedReadFailed(sqlite3* db);

}  // namespace qbforge
