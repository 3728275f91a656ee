#pragma once
// Every SQLite file the program opens (its banks, the temporary bank of the
// duplicate removal, every bank attached for a merge, an export or an
// import) goes through one VFS of our own, a thin layer over SQLite's own
// POSIX one, made the default for the process. It does two things that
// cannot be done from outside SQLite without a race:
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
// - Mapped reads (mapped_bank_reads.h). Each region SQLite maps from a
//   database file is reported to the SIGBUS guard as it is handed out, and
//   forgotten when SQLite unmaps it.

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
