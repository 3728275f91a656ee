#include "core/bank_file_checks.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>

#include "core/guarded_bank_vfs.h"

namespace qbforge {
namespace {

// Another program reading or writing the bank holds it only briefly; wait
// for it rather than failing at once.
constexpr int kBusyTimeoutMs = 3000;
constexpr int kLockRetryMs = 10;

LockWaitObserver& Observer() {
    static LockWaitObserver observer;
    return observer;
}

// SQLite's own timeout, with the observer tests need to see the wait.
int WaitForOtherProgram(void* /*unused*/, int attempt) {
    if (const LockWaitObserver& observer = Observer(); observer && !observer(attempt)) return 0;
    if (attempt * kLockRetryMs >= kBusyTimeoutMs) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockRetryMs));
    return 1;
}

// No SQL stored in a file runs: views, triggers and functions in the schema
// are the file's author's code, not the teacher's.
bool Harden(sqlite3* db) {
    const std::pair<int, int> settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
    };
    for (const auto& [option, wanted] : settings) {
        int now = -1;
        if (sqlite3_db_config(db, option, wanted, &now) != SQLITE_OK || now != wanted) return false;
    }
    return true;
}

struct Probe {
    BankFault fault = BankFault::kNone;
    std::optional<int64_t> value;  // the first column of the first row
};

Probe ReadFirstValue(sqlite3* db, const std::string& sql) {
    Probe probe;
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (code == SQLITE_OK && statement != nullptr) {
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            if (sqlite3_column_type(statement, 0) != SQLITE_NULL) {
                probe.value = sqlite3_column_int64(statement, 0);
            }
            code = SQLITE_OK;
        } else if (code == SQLITE_DONE) {
            code = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    probe.fault = FaultOfSqliteCode(code);
    // Not a database at all is not damage: the file was never a bank. A
    // statement the schema does not allow (a table without rowids, a column
    // computed by a function it may not call) means the same.
    if ((code & 0xff) == SQLITE_NOTADB || code == SQLITE_ERROR) probe.fault = BankFault::kNotABank;
    return probe;
}

bool IsOtherThanAFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::optional<int64_t> FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace

std::string FileNameForSqlite(const std::string& path) {
    return path.empty() || path.front() == '/' ? path : "./" + path;
}

BankFault CheckBankFile(sqlite3* db, const char* schema, const std::string& path) {
    const std::string prefix = std::string(schema) + ".";
    // Table names match ignoring ASCII case in SQLite. Views and virtual
    // tables have no root page.
    const Probe table = ReadFirstValue(
        db, "SELECT rootpage FROM " + prefix +
                "sqlite_master WHERE type = 'table' AND name = 't_question' COLLATE NOCASE");
    if (table.fault != BankFault::kNone) return table.fault;
    if (!table.value || *table.value <= 0) return BankFault::kNotABank;

    const Probe page_size = ReadFirstValue(db, "PRAGMA " + prefix + "page_size");
    const Probe page_count = ReadFirstValue(db, "PRAGMA " + prefix + "page_count");
    const Probe highest_root =
        ReadFirstValue(db, "SELECT max(rootpage) FROM " + prefix + "sqlite_master");
    for (const Probe* probe : {&page_size, &page_count, &highest_root}) {
        if (probe->fault != BankFault::kNone) return probe->fault;
    }
    const std::optional<int64_t> file_size = FileSize(path);
    if (!file_size) return BankFault::kCannotOpen;
    if (!page_size.value || *page_size.value <= 0 || !page_count.value ||
        *file_size % *page_size.value != 0 || highest_root.value.value_or(0) > *page_count.value) {
        return BankFault::kDamaged;
    }
    // The two ends of the table's tree: a page past the end of the file on
    // either path is damage, found with a handful of page reads.
    for (const char* order : {"ASC", "DESC"}) {
        const Probe end = ReadFirstValue(
            db, "SELECT rowid FROM " + prefix + "t_question ORDER BY rowid " + order + " LIMIT 1");
        if (end.fault != BankFault::kNone) return end.fault;
    }
    return BankFault::kNone;
}

BankFault ConnectBank(const std::string& path, sqlite3** db) {
    *db = nullptr;
    if (!InstallGuardedBankVfs()) return BankFault::kOther;
    // SQLite would read a pipe with calls a pipe does not support and call
    // the failure a disk error; a device or a folder is no bank either.
    if (IsOtherThanAFile(path)) return BankFault::kNotAFile;
    sqlite3* connection = nullptr;
    const int opened = sqlite3_open_v2(FileNameForSqlite(path).c_str(), &connection,
                                       SQLITE_OPEN_READWRITE, nullptr);
    BankFault fault = FaultOfSqliteCode(opened);
    if (fault == BankFault::kNone && !Harden(connection)) fault = BankFault::kOther;
    if (fault == BankFault::kNone) {
        sqlite3_busy_handler(connection, WaitForOtherProgram, nullptr);
        fault = CheckBankFile(connection, "main", path);
    }
    if (fault != BankFault::kNone) {
        sqlite3_close_v2(connection);
        return fault;
    }
    *db = connection;
    return BankFault::kNone;
}

void SetLockWaitObserver(LockWaitObserver observer) { Observer() = std::move(observer); }

}  // namespace qbforge
