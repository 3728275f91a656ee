#include "core/question_bank.h"

#include <sys/stat.h>

#include "core/gbk_like.h"

namespace qbforge {
namespace {

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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
    // Opening is lazy; reading the schema shows whether this is a database.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        !RegisterGbkLike(db)) {
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    bank_open_ = true;
    Begin();
    return true;
}

void QuestionBank::Close() {
    if (db_ == nullptr) return;
    Commit();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void QuestionBank::ExecuteIgnoringResult(const char* sql) {
    if (db_ != nullptr) sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

void QuestionBank::Begin() { ExecuteIgnoringResult("BEGIN"); }
void QuestionBank::Commit() { ExecuteIgnoringResult("COMMIT"); }
void QuestionBank::Rollback() { ExecuteIgnoringResult("ROLLBACK"); }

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
    BankStatement statement(raw);
    if (!statement.Bind(params)) return std::nullopt;
    return statement;
}

bool QuestionBank::Execute(std::string_view sql, const std::vector<BankValue>& params) {
    auto statement = Prepare(sql, params);
    return statement && statement->Run();
}

int64_t QuestionBank::Changes() const { return db_ == nullptr ? 0 : sqlite3_changes64(db_); }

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

bool QuestionBank::WithAttachedBank(const std::string& path, const std::function<bool()>& copy) {
    // ATTACH would create a missing file; only existing banks are attached.
    if (db_ == nullptr || !FileExists(path)) return false;
    Commit();
    if (!Execute("ATTACH ? AS new_db", {NativeText{path}})) return false;
    Begin();
    if (copy()) {
        Commit();
    } else {
        Rollback();
    }
    ExecuteIgnoringResult("DETACH new_db");
    return true;
}

}  // namespace qbforge
