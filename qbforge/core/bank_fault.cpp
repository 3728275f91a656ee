#include "core/bank_fault.h"

#include <sqlite3.h>

namespace qbforge {

BankFault FaultOfSqliteCode(int code) {
    switch (code & 0xff) {
        case SQLITE_OK:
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
        case BankFault::kNone:
        case BankFault::kOther:
            break;
    }
    return "请检查题库文件是否可以写入。";
}

}  // namespace qbforge
