#pragma once
// The open question bank (`.tk`, SQLite): one per program, shared by the
// work window and every bank operation.
//
// Transactions follow the bank's rules: a transaction is begun right after
// opening, operations commit and begin as their rules say, the result of
// BEGIN is not looked at (a BEGIN inside a transaction is harmless), and
// ATTACH/DETACH run only outside a transaction. Every operation that writes
// checks its COMMIT and takes back what was not committed. Every value
// reaches SQLite as a bound parameter.
//
// Banks come from elsewhere (colleagues, downloads), so a bank carries no
// code: every connection runs in SQLite's defensive mode with an untrusted
// schema, and no trigger or view of a file ever runs (own and attached banks
// alike). A writer that reports success has seen its COMMIT succeed.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bank_fault.h"
#include "core/bank_row_ref.h"
#include "core/bank_side_files.h"
#include "core/bank_statement.h"
#include "core/bank_value.h"

namespace qbforge {

class BankWorkPump;

// The alias under which another bank is attached for copies.
inline constexpr std::string_view kAttachedBank = "new_db";

class QuestionBank : private StepFaultSink {
public:
    QuestionBank() = default;
    virtual ~QuestionBank();
    QuestionBank(const QuestionBank&) = delete;
    QuestionBank& operator=(const QuestionBank&) = delete;

    // Opens the existing file `path` (never creating it); once it is known
    // to be a bank, commits and closes the bank open until now (so nothing
    // done in it is lost), and begins a transaction. False, with the bank
    // open until now still open and nothing written into the file, when the
    // file is missing or unreadable, is not an SQLite database, has no plain
    // t_question table (an empty file, a view, a virtual table), or is
    // plainly damaged, or has a side file beside it that is not to be trusted
    // (bank_side_files.h): LastFault() then tells which. The damage checks
    // read a few pages only, so opening stays quick on a large bank. The
    // whole file is mapped for reading (guarded_bank_vfs.h), as far as
    // SQLite maps at all.
    bool Open(const std::string& path);
    // Commits and closes. BankOpen() stays as it was.
    void Close();

    // True once a bank has been opened in this run; never set back.
    bool BankOpen() const { return bank_open_; }
    bool IsConnected() const { return db_ != nullptr; }
    const std::string& BankPath() const { return path_; }

    // Results may be ignored where the bank's rules say so; Commit is false
    // when an open transaction could not be committed (another program holds
    // the file, it is read-only or damaged), so a change that was not stored
    // is never taken as done. After a failed COMMIT the transaction is still
    // open: roll it back, or its changes go with the next COMMIT.
    void Begin();
    bool Commit();
    void Rollback();
    // For a change: commits the open transaction and begins one that holds
    // the write lock from its start, waiting for another program's lock as
    // long as the connection waits. A transaction that read first could not
    // take the write lock while another program writes: SQLite refuses that
    // at once, without waiting. False (LastFault) when the commit or the
    // lock failed; then Rollback() and Begin() restore the bank's rule.
    bool BeginWriting();

    // Why the last failed open, statement or COMMIT failed; kNone after
    // ClearFault() until something fails.
    BankFault LastFault() const { return fault_; }
    void ClearFault() { fault_ = BankFault::kNone; }
    // A read that SQLite let through found less than the bank must hold.
    void NoteDamage() { fault_ = BankFault::kDamaged; }
    // The cause as a sentence for a box (UTF-8); a refused side file is
    // named.
    std::string LastFaultReason() const;
    // Keeps the fault of the connection's last failed call, for a statement
    // whose step failed outside this class.
    void NoteLastError();

    // nullopt when the statement cannot be prepared or its parameters bound.
    std::optional<BankStatement> Prepare(std::string_view sql,
                                         const std::vector<BankValue>& params = {});
    // Prepares and runs to the end; true when every step succeeded.
    bool Execute(std::string_view sql, const std::vector<BankValue>& params = {});
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int64_t Changes() const;
    // The rowid of the last row inserted through this connection.
    int64_t LastInsertRowid() const;
    // True when the row exists and still holds its number (LastFault tells
    // a read that failed from a row that is gone).
    bool HasRow(const BankRowRef& row);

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

    // The table handle of the bank: true when t_question can be read;
    // otherwise LastFault tells why (kOther: there is no such table).
    bool HasQuestionTable();
    // Rows of the whole table, whatever any search says.
    std::optional<int64_t> RowCount();

    // Deletes the row while it still holds its number; false when it is
    // gone or the deletion failed.
    bool DeleteRow(const BankRowRef& row);

    enum class CopyResult {
        kNotAttached,  // `path` is missing, no bank, or the open bank could
                       // not be committed first: nothing ran (LastFault)
        kRolledBack,   // `copy` said no, or its work could not be committed
        kCommitted,
    };
    // COMMIT, ATTACH `path` AS new_db, BEGIN, then `copy`; when `copy`
    // returns true COMMIT, otherwise (or when the COMMIT fails) ROLLBACK;
    // then DETACH.
    CopyResult WithAttachedBank(const std::string& path, const std::function<bool()>& copy);

private:
    friend class BankWorkPump;

    bool ExecuteIgnoringResult(const char* sql);
    // Keeps the fault of a failed SQLite call `code`; false unless it is OK.
    bool Note(int code);
    void NoteStepFault(int code) override { Note(code); }
    // While the windows are pumped from inside a statement (BankWorkPump)
    // the connection takes nothing else: every call fails as kBusy.
    bool Busy();

    sqlite3* db_ = nullptr;
    uint64_t connection_ = 0;
    // Statements that may write, counted when they are prepared (whether
    // they run or not), and rollbacks.
    uint64_t writes_ = 0;
    std::string path_;
    bool bank_open_ = false;
    BankFault fault_ = BankFault::kNone;
    std::optional<SideFileRefusal> side_file_;
    bool pumping_ = false;
    BankWorkPump* work_pump_ = nullptr;
};

}  // namespace qbforge
