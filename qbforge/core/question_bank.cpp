#include "core/question_bank.h"

#include <sys/stat.h>

#include "core/gbk_like.h"

namespace qbforge {
namespace {

constexpr int kBusyTimeoutMs = 2000;

// Connections of every bank of the process, so that two of them never share
// a stamp.
uint64_t g_connections = 0;

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads the table's first row, so a bank cut short before its table's first
// page fails here too.
constexpr const char* kQuestionTableProbe = "SELECT rowid FROM t_question LIMIT 1";

bool ReadsQuestionTable(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v2(db, kQuestionTableProbe, -1, &statement, nullptr);
    bool readable = false;
    if (prepared == SQLITE_OK && statement != nullptr) {
        const int step = sqlite3_step(statement);
        readable = step == SQLITE_ROW || step == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    return readable;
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
    Close();
    path_ = path;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    // Another program reading the bank holds it only briefly; wait for it
    // rather than failing a write at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Opening is lazy; preparing a read of the question table shows whether
    // this is a bank at all. An empty file is an empty database to SQLite and
    // a foreign database has no such table: both are refused here, before
    // anything could be written into them.
    if (!ReadsQuestionTable(db) || !RegisterGbkLike(db)) {
        sqlite3_close_v2(db);
        return false;
    }
    // Reading pages through a mapping rather than one read call each keeps a
    // page of the list quick on a large bank (searches scan the whole table).
    sqlite3_exec(db, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
    db_ = db;
    connection_ = ++g_connections;
    bank_open_ = true;
    Begin();
    return true;
}

void QuestionBank::Close() {
    if (db_ == nullptr) return;
    Commit();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    connection_ = 0;
}

bool QuestionBank::ExecuteIgnoringResult(const char* sql) {
    return db_ != nullptr && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void QuestionBank::Begin() { ExecuteIgnoringResult("BEGIN"); }

bool QuestionBank::Commit() {
    if (db_ == nullptr) return false;
    const bool in_transaction = sqlite3_get_autocommit(db_) == 0;
    return ExecuteIgnoringResult("COMMIT") || !in_transaction;
}

void QuestionBank::Rollback() {
    ++writes_;
    ExecuteIgnoringResult("ROLLBACK");
}

std::optional<BankStatement> QuestionBank::Prepare(std::string_view sql,
                                                   const std::vector<BankValue>& params) {
    if (db_ == nullptr) return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
            SQLITE_OK ||
        raw == nullptr) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    if (!sqlite3_stmt_readonly(raw) || UndoesWrites(sql)) ++writes_;
    BankStatement statement(raw);
    if (!statement.Bind(params)) return std::nullopt;
    return statement;
}

bool QuestionBank::Execute(std::string_view sql, const std::vector<BankValue>& params) {
    auto statement = Prepare(sql, params);
    return statement && statement->Run();
}

int64_t QuestionBank::Changes() const { return db_ == nullptr ? 0 : sqlite3_changes64(db_); }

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
    return statement && statement->Run();
}

std::optional<int64_t> QuestionBank::RowCount() {
    auto statement = Prepare("SELECT count(*) FROM t_question");
    if (!statement || !statement->Step()) return std::nullopt;
    return statement->Int(0);
}

std::optional<int64_t> QuestionBank::FindFirstRow(const std::string& number) {
    auto statement =
        Prepare("SELECT rowid FROM t_question WHERE number = ? ORDER BY rowid LIMIT 1", {number});
    if (!statement || !statement->Step()) return std::nullopt;
    return statement->Int(0);
}

bool QuestionBank::DeleteFirstRow(const std::string& number) {
    const auto row = FindFirstRow(number);
    return row && Execute("DELETE FROM t_question WHERE rowid = ?", {*row}) && Changes() == 1;
}

QuestionBank::CopyResult QuestionBank::WithAttachedBank(const std::string& path,
                                                        const std::function<bool()>& copy) {
    // ATTACH would create a missing file; only existing banks are attached.
    if (db_ == nullptr || !FileExists(path)) return CopyResult::kNotAttached;
    Commit();
    if (!Execute("ATTACH ? AS new_db", {NativeText{path}})) return CopyResult::kNotAttached;
    // A file that is no database attaches all the same; its schema shows it.
    if (!Execute("SELECT count(*) FROM new_db.sqlite_master")) {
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
