#pragma once
// Why the bank refused an open, a read or a write, told apart so that a box
// can say what the teacher can do about it: wait for another program, get a
// writable copy, or give up on a damaged file.

#include <string>

namespace qbforge {

enum class BankFault {
    kNone,
    kNotABank,    // no SQLite database, or one without a plain t_question table
    kCannotOpen,  // missing, unreadable, or no connection
    kBusy,        // another program holds the file longer than the busy timeout
    kDamaged,     // SQLITE_CORRUPT / SQLITE_NOTADB, or a file shorter than its pages
    kReadOnly,    // the file or its folder cannot be written
    kForeignSideFile,  // a journal, WAL or shared-memory file beside it that is not to be
                       // trusted (see bank_side_files.h); never used
    kRefusedByTable,  // a CHECK, NOT NULL, UNIQUE or type rule of the table refused the row
    kDiskFull,        // no room left on the disk
    kDiskError,       // the disk or the file system failed a read or a write
    kNotAFile,        // a folder, pipe or device, not a file
    kOther,
};

// The fault an SQLite result code stands for (extended codes too).
BankFault FaultOfSqliteCode(int code);

// A sentence naming the cause (UTF-8), for the boxes that report a failed
// operation: "题库正被另一个程序使用……".
std::string BankFaultReason(BankFault fault);

}  // namespace qbforge
