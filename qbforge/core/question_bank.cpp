#include "core/question_bank.h"

#include <sys/stat.h>

#include "core/bank_file_checks.h"
#include "core/gbk_like.h"

namespace qbforge {
namespace {

// Connections of every bank of the process, so that two of them never share
// a stamp.
uint64_t g_connections = 0;

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A rollback counts as reading for SQLite, but it takes back what was
// written.
bool UndoesWrites(std::string_view sql) {
    constexpr std::string_view kRollback = "ROLLBACK";
    const size_t start = sql.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && sql.size() - start >= kRollback.size() &&
           sqlite3_strnicmp(sql.data() + start, kRollback.data(),
                            static_cast<int>(kRollback.size())) == 0;
}

}  // namespace

QuestionBank::~QuestionBank() { Close(); }

bool QuestionBank::Open(const std::string& path) {
    if (Busy()) return false;
    sqlite3* db = nullptr;
    TakeSideFileRefusal();
    BankFault fault = ConnectBank(path, &db);
    if (fault == BankFault::kNone && !RegisterGbkLike(db)) fault = BankFault::kOther;
    if (fault != BankFault::kNone) {
        sqlite3_close_v2(db);
        side_file_ = TakeSideFileRefusal();
        fault_ = side_file_ ? BankFault::kForeignSideFile : fault;
        return false;
    }
    Close();
    path_ = path;
    // Searches and the statistics scan the whole table: reading its pages
    // through a map of the whole file rather than one read call per page
    // keeps their cost in step with the bank's size. SQLite caps the map at
    // its own limit (2 GB as built here); pages beyond are read by calls.
    sqlite3_exec(db, "PRAGMA mmap_size = 9223372036854775807", nullptr, nullptr, nullptr);
    db_ = db;
    connection_ = ++g_connections;
    bank_open_ = true;
    fault_ = BankFault::kNone;
    Begin();
    return true;
}

void QuestionBank::Close() {
    if (db_ == nullptr || Busy()) return;
    Commit();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    connection_ = 0;
}

bool QuestionBank::ExecuteIgnoringResult(const char* sql) {
    return db_ != nullptr && !Busy() &&
           sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool QuestionBank::Note(int code) {
    if (code == SQLITE_OK) return true;
    if (auto refusal = TakeSideFileRefusal()) {
        side_file_ = std::move(refusal);
        fault_ = BankFault::kForeignSideFile;
        return false;
    }
    fault_ = FaultOfSqliteCode(code);
    return false;
}

bool QuestionBank::Busy() {
    if (!pumping_) return false;
    fault_ = BankFault::kBusy;
    return true;
}

std::string QuestionBank::LastFaultReason() const {
    if (fault_ == BankFault::kForeignSideFile && side_file_) return SideFileRefusalText(*side_file_);
    return BankFaultReason(fault_);
}

void QuestionBank::NoteLastError() {
    if (db_ != nullptr) Note(sqlite3_extended_errcode(db_));
}

void QuestionBank::Begin() { ExecuteIgnoringResult("BEGIN"); }

bool QuestionBank::Commit() {
    if (db_ == nullptr) {
        fault_ = BankFault::kCannotOpen;
        return false;
    }
    if (Busy()) return false;
    if (sqlite3_get_autocommit(db_) != 0) return true;
    TakeSideFileRefusal();
    return Note(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
}

bool QuestionBank::BeginWriting() {
    if (!Commit()) return false;
    return Note(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
}

void QuestionBank::Rollback() {
    ++writes_;
    ExecuteIgnoringResult("ROLLBACK");
}

std::optional<BankStatement> QuestionBank::Prepare(std::string_view sql,
                                                   const std::vector<BankValue>& params) {
    if (db_ == nullptr) {
        fault_ = BankFault::kCannotOpen;
        return std::nullopt;
    }
    if (Busy()) return std::nullopt;
    // A refusal belongs to the statement that meets it.
    TakeSideFileRefusal();
    sqlite3_stmt* raw = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    if (prepared != SQLITE_OK || raw == nullptr) {
        sqlite3_finalize(raw);
        Note(prepared == SQLITE_OK ? SQLITE_MISUSE : prepared);
        return std::nullopt;
    }
    if (!sqlite3_stmt_readonly(raw) || UndoesWrites(sql)) ++writes_;
    BankStatement statement(raw, this);
    if (!statement.Bind(params)) return std::nullopt;
    return statement;
}

bool QuestionBank::Execute(std::string_view sql, const std::vector<BankValue>& params) {
    auto statement = Prepare(sql, params);
    if (!statement) return false;
    // A failed step has noted its fault.
    return statement->Run();
}

int64_t QuestionBank::Changes() const { return db_ == nullptr ? 0 : sqlite3_changes64(db_); }

int64_t QuestionBank::LastInsertRowid() const {
    return db_ == nullptr ? 0 : sqlite3_last_insert_rowid(db_);
}

bool QuestionBank::HasRow(const BankRowRef& row) {
    auto statement =
        Prepare("SELECT 1 FROM t_question WHERE rowid = ? AND number = ?", {row.rowid, row.number});
    return statement && statement->Step();
}

QuestionBank::Stamp QuestionBank::ChangeStamp() {
    Stamp stamp{connection_, writes_, 0};
    // Commits of other connections to the file change the data version.
    if (auto version = Prepare("PRAGMA data_version"); version && version->Step()) {
        stamp.data_version = version->Int(0);
    }
    return stamp;
}

bool QuestionBank::HasQuestionTable() {
    auto statement = Prepare("SELECT 1 FROM t_question LIMIT 0");
    if (!statement) return false;
    if (statement->Run()) return true;
    Note(sqlite3_extended_errcode(db_));
    return false;
}

std::optional<int64_t> QuestionBank::RowCount() {
    auto statement = Prepare("SELECT count(*) FROM t_question");
    if (!statement || !statement->Step()) return std::nullopt;
    return statement->Int(0);
}

bool QuestionBank::DeleteRow(const BankRowRef& row) {
    return Execute("DELETE FROM t_question WHERE rowid = ? AND number = ?", {row.rowid, row.number}) &&
           Changes() == 1;
}

QuestionBank::CopyResult QuestionBank::WithAttachedBank(const std::string& path,
                                                        const std::function<bool()>& copy) {
    if (Busy()) return CopyResult::kNotAttached;
    // ATTACH would create a missing file; only existing banks are attached.
    if (db_ == nullptr || !FileExists(path)) {
        struct stat st {};
        fault_ = db_ != nullptr && ::stat(path.c_str(), &st) == 0 ? BankFault::kNotAFile
                                                                  : BankFault::kCannotOpen;
        return CopyResult::kNotAttached;
    }
    // Work of the open bank that cannot be committed now would be taken into
    // the copy's transaction and rolled back with it; it stays as it is.
    if (!Commit()) return CopyResult::kNotAttached;
    if (!Execute("ATTACH ? AS new_db", {NativeText{FileNameForSqlite(path)}})) {
        return CopyResult::kNotAttached;
    }
    // A file that is no database attaches all the same; its schema shows it.
    if (const BankFault fault = CheckBankFile(db_, "new_db", path); fault != BankFault::kNone) {
        side_file_ = TakeSideFileRefusal();
        fault_ = side_file_ ? BankFault::kForeignSideFile : fault;
        ExecuteIgnoringResult("DETACH new_db");
        return CopyResult::kNotAttached;
    }
    Begin();
    CopyResult result = CopyResult::kRolledBack;
    if (copy() && Commit()) {
        result = CopyResult::kCommitted;
    } else {
        Rollback();
    }
    ExecuteIgnoringResult("DETACH new_db");
    return result;
}

}  // namespace qbforge
