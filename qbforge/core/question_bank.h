#pragma once
// The open question bank (`.tk`, SQLite): one per program, shared by the
// work window and every bank operation.
//
// Transactions follow the bank's rules: a transaction is begun right after
// opening, operations commit and begin as their rules say, results of BEGIN
// and COMMIT are not looked at (a BEGIN inside a transaction or a COMMIT
// outside one is harmless), and ATTACH/DETACH run only outside a
// transaction. Every value reaches SQLite as a bound parameter.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bank_statement.h"
#include "core/bank_value.h"

namespace qbforge {

// The alias under which another bank is attached for copies.
inline constexpr std::string_view kAttachedBank = "new_db";

class QuestionBank {
public:
    QuestionBank() = default;
    ~QuestionBank();
    QuestionBank(const QuestionBank&) = delete;
    QuestionBank& operator=(const QuestionBank&) = delete;

    // Commits and closes the bank that is open (so nothing done in it is
    // lost), then opens the existing file `path` (never creating it) and
    // begins a transaction. False, with no bank connected and nothing written
    // into the file, when the file is missing, is not an SQLite database, or
    // is a database without the question table (an empty file among them).
    bool Open(const std::string& path);
    // Commits and closes. BankOpen() stays as it was.
    void Close();

    // True once a bank has been opened in this run; never set back.
    bool BankOpen() const { return bank_open_; }
    bool IsConnected() const { return db_ != nullptr; }
    const std::string& BankPath() const { return path_; }

    // Results may be ignored where the bank's rules say so; Commit is false
    // when an open transaction could not be committed (another program holds
    // the file), so a copy that was not stored is never taken as done.
    void Begin();
    bool Commit();
    void Rollback();

    // nullopt when the statement cannot be prepared or its parameters bound.
    std::optional<BankStatement> Prepare(std::string_view sql,
                                         const std::vector<BankValue>& params = {});
    // Prepares and runs to the end; true when every step succeeded.
    bool Execute(std::string_view sql, const std::vector<BankValue>& params = {});
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int64_t Changes() const;

    // What the bank's rows are as of now: equal stamps mean that nothing
    // was written, rolled back or vacuumed in between, through this
    // connection or by another program, and that no other bank was opened.
    struct Stamp {
        uint64_t connection = 0;
        uint64_t writes = 0;
        int64_t data_version = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp ChangeStamp();

    // The table handle of the bank: true when t_question can be read.
    bool HasQuestionTable();
    // Rows of the whole table, whatever any search says.
    std::optional<int64_t> RowCount();

    // The first row in table order whose number equals `number`.
    std::optional<int64_t> FindFirstRow(const std::string& number);
    // Deletes the first row in table order with that number; false when
    // there is none or the deletion failed.
    bool DeleteFirstRow(const std::string& number);

    enum class CopyResult {
        kNotAttached,  // `path` is missing or no database: nothing ran
        kRolledBack,   // `copy` said no, or its work could not be committed
        kCommitted,
    };
    // COMMIT, ATTACH `path` AS new_db, BEGIN, then `copy`; when `copy`
    // returns true COMMIT, otherwise (or when the COMMIT fails) ROLLBACK;
    // then DETACH.
    CopyResult WithAttachedBank(const std::string& path, const std::function<bool()>& copy);

private:
    bool ExecuteIgnoringResult(const char* sql);

    sqlite3* db_ = nullptr;
    uint64_t connection_ = 0;
    // Statements that may write, counted when they are prepared (whether
    // they run or not), and rollbacks.
    uint64_t writes_ = 0;
    std::string path_;
    bool bank_open_ = false;
};

}  // namespace qbforge
