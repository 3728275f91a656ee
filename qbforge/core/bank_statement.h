#pragma once
// One prepared statement on the bank's connection: parameters bound by
// position, rows read column by column with the GBK <-> UTF-8 rule for text.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bank_value.h"

namespace qbforge {

// Told why a step failed (an SQLite result code), so that the owner of the
// connection can say why a read or a write did not happen.
class StepFaultSink {
public:
    virtual void NoteStepFault(int code) = 0;

protected:
    ~StepFaultSink() = default;
};

class BankStatement {
public:
    BankStatement() = default;
    explicit BankStatement(sqlite3_stmt* statement, StepFaultSink* faults = nullptr)
        : statement_(statement), faults_(faults) {}
    ~BankStatement();
    BankStatement(BankStatement&& other) noexcept;
    BankStatement& operator=(BankStatement&& other) noexcept;
    BankStatement(const BankStatement&) = delete;
    BankStatement& operator=(const BankStatement&) = delete;

    // False when a value cannot be bound (wrong count of parameters).
    bool Bind(const std::vector<BankValue>& params);
    // Runs the statement again from its start with new parameters.
    bool Rebind(const std::vector<BankValue>& params);

    // True while a row is available. After the last row, or after an error,
    // false (and false again at every later call); Failed() tells the two
    // apart. A step that read a page of the bank's map which another program
    // had cut off fails as damage (SQLITE_CORRUPT), whatever SQLite made of
    // it, and so does every later step on that connection.
    bool Step();
    bool Failed() const { return failed_; }
    // Runs to the end; true when no step failed.
    bool Run();

    int ColumnCount() const;
    // The name of the column at `column`, "" when there is none.
    std::string ColumnName(int column) const;
    // The position of the column named `name` (ASCII case ignored), -1 when
    // there is none. Reading a column that does not exist gives NULL.
    int ColumnIndex(std::string_view name) const;
    bool IsNull(int column) const;
    int64_t Int(int column) const;
    double Double(int column) const;
    // A TEXT value converted from UTF-8 to GBK.
    std::string Text(int column) const;
    // The stored bytes unchanged (a BLOB's bytes, or a text's UTF-8 bytes).
    std::string Bytes(int column) const;
    // The column as a value of its stored class, text converted to GBK.
    BankValue Value(int column) const;

    // For readers that hash or compare rows as SQLite itself does: the value
    // at `column` as SQLite holds it (valid until the next Step or Reset),
    // a value bound unchanged (copied) at parameter `position` (from 1), and
    // the collation a table column compares by ("BINARY" for an expression).
    sqlite3_value* RawValue(int column) const;
    bool BindRaw(int position, sqlite3_value* value);
    std::string ColumnCollation(int column) const;
    // Back to before the first step, the bound values kept.
    void Reset();

private:
    bool Readable(int column) const;
    void Fail(int code);

    sqlite3_stmt* statement_ = nullptr;
    StepFaultSink* faults_ = nullptr;
    bool failed_ = false;
    bool done_ = false;
};

}  // namespace qbforge
