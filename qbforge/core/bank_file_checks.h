#pragma once
// Opening a bank file from elsewhere: the connection's hardening and the
// cheap checks that tell a bank from a file that only looks like one.

#include <sqlite3.h>

#include <functional>
#include <string>

#include "core/bank_fault.h"

namespace qbforge {

// Opens the existing file `path` read-write (SQLite falls back to read-only
// for a write-protected file) through the guarded VFS (guarded_bank_vfs.h),
// hardens the connection and checks it with CheckBankFile. A path that is no
// regular file (a folder, a pipe, a device) is kNotAFile before SQLite
// touches it. While another program holds a lock the connection waits for it
// up to three seconds. kNone with the connection in `*db`; otherwise `*db` is null
// and nothing was written into the file.
BankFault ConnectBank(const std::string& path, sqlite3** db);

// `path` as SQLite is to take it: as a file name, never as a URI (SQLite
// is built to read names that begin with "file:" as URIs, which could name
// another VFS).
std::string FileNameForSqlite(const std::string& path);

// Checks the database attached to `db` as `schema` ("main" or the alias of
// an attached bank; a fixed name, never user text) and stored at `path`:
// - t_question is a plain table (not a view, not a virtual table);
// - the file holds whole pages, and every table and index starts on a page
//   inside the file (a bank cut short whose header does not record its size,
//   as older writers leave it, shows here);
// - the first and the last row of t_question can be reached.
// Reads the schema and a few pages only, whatever the size of the bank.
BankFault CheckBankFile(sqlite3* db, const char* schema, const std::string& path);

// For tests: called with the attempt's number (0 first) each time a bank
// connection finds another program's lock and would wait for it; returning
// false ends the wait at once. An empty function restores the plain wait.
using LockWaitObserver = std::function<bool(int attempt)>;
void SetLockWaitObserver(LockWaitObserver observer);

}  // namespace qbforge
