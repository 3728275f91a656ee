/*
 * Maps SQLite result codes onto the program's BankFault kinds and gives each kind the sentence a
 * box shows. The two are meant to be used in turn: a failing call's code goes through
 * FaultOfSqliteCode, and the fault it yields goes through BankFaultReason.
 */
#include "core/bank_fault.h"

#include <sqlite3.h>

namespace qbforge {

BankFault FaultOfSqliteCode(int code) {
    // Masking keeps the primary code, so an extended code lands on its family: SQLITE_IOERR_READ,
    // 266, gives 266 & 0xff = 10, SQLITE_IOERR.
    switch (code & 0xff) {
        case SQLITE_OK:
        // ROW and DONE are normal step results, so a statement that finished or yielded a row is
        // no fault.
        case SQLITE_ROW:
        case SQLITE_DONE:
            return BankFault::kNone;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return BankFault::kBusy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return BankFault::kDamaged;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return BankFault::kReadOnly;
        case SQLITE_CANTOPEN:
            return BankFault::kCannotOpen;
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
        case SQLITE_TOOBIG:
            return BankFault::kRefusedByTable;
        case SQLITE_FULL:
            return BankFault::kDiskFull;
        case SQLITE_IOERR:
            return BankFault::kDiskError;
        // Every primary code not listed here, SQLITE_ERROR among them, becomes kOther; a caller
        // that knows more, as ReadFirstValue does, overrides it.
        default:
            return BankFault::kOther;
    }
}

std::string BankFaultReason(BankFault fault) {
    switch (fault) {
        case BankFault::kNotABank:
            return "它不是题库文件。";
        case BankFault::kCannotOpen:
            return "题库文件打不开（不存在或者不能读取）。";
        case BankFault::kBusy:
            return "题库正被另一个程序使用，请关闭那个程序或者稍后再试。";
        case BankFault::kDamaged:
            return "题库文件已经损坏。";
        case BankFault::kReadOnly:
            return "题库文件不能写入（只读）。";
        case BankFault::kForeignSideFile:
            return "题库旁边有不是题库主人的日志文件，程序不使用它。";
        case BankFault::kRefusedByTable:
            return "题库的题目表不接受这些内容（表的规定，例如CHECK或NOT NULL，不允许它）。";
        case BankFault::kDiskFull:
            return "磁盘已满，请腾出空间后再试。";
        case BankFault::kDiskError:
            return "读写题库文件时磁盘或文件系统出错。";
        case BankFault::kNotAFile:
            return "它不是普通的文件（是文件夹、管道或设备）。";
        // Neither kind names a cause, so both fall through to the generic sentence below.
        case BankFault::kNone:
        case BankFault::kOther:
            break;
    }
    // Nothing more precise is known: no cause is made up.
    return "题库操作出现了意外的错误。";
}

}  // namespace qbforge
