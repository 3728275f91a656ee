/*
 * Wraps one prepared statement with two flags that make stepping one-way: after its last row or a
 * failure, Step keeps returning false until Reset or Rebind clears them. BindOne turns GBK text
 * into UTF-8 on the way in; the typed readers turn UTF-8 back into GBK on the way out, and give
 * NULL, 0 or empty for a column out of range. Failures go as SQLite codes to an optional
 * StepFaultSink, which this object does not own. The statement is finalized by the destructor, and
 * moving hands it over.
 */
#include "core/bank_statement.h"

#include <utility>

#include "core/guarded_bank_vfs.h"
#include "store/gbk.h"

namespace qbforge {
namespace {

// Binds one value at 1-based `index` by its kind and returns SQLite's code. Text is passed with
// SQLITE_TRANSIENT because the converted string is a local that dies at return, so SQLite must
// copy it.
int BindOne(sqlite3_stmt* statement, int index, const BankValue& value) {
    const std::string& bytes = value.bytes();
    switch (value.kind()) {
        case BankValue::Kind::kInteger:
            return sqlite3_bind_int64(statement, index, value.integer());
        case BankValue::Kind::kReal:
            return sqlite3_bind_double(statement, index, value.real());
        case BankValue::Kind::kText: {
            const std::string utf8 = store::GbkToUtf8(bytes);
            return sqlite3_bind_text64(statement, index, utf8.data(), utf8.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        case BankValue::Kind::kNativeText:
            return sqlite3_bind_text64(statement, index, bytes.data(), bytes.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        case BankValue::Kind::kBlob: {
            // A zero-length blob must still be a blob, not NULL.
            static const char kEmpty = 0;
            return sqlite3_bind_blob64(statement, index, bytes.empty() ? &kEmpty : bytes.data(),
                                       bytes.size(), SQLITE_TRANSIENT);
        }
        case BankValue::Kind::kNull:
        default:
            return sqlite3_bind_null(statement, index);
    }
}

}  // namespace

BankStatement::~BankStatement() { sqlite3_finalize(statement_); }

// The moved-from object keeps a null statement, so its destructor finalizes nothing; the sink and
// flags are copied, not cleared.
BankStatement::BankStatement(BankStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      faults_(other.faults_),
      failed_(other.failed_),
      done_(other.done_) {}

BankStatement& BankStatement::operator=(BankStatement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized first, so assigning over a live statement does
        // not leak it.
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
        faults_ = other.faults_;
        failed_ = other.failed_;
        done_ = other.done_;
    }
    return *this;
}

bool BankStatement::Bind(const std::vector<BankValue>& params) {
    // The count must match exactly: with 2 markers, 1 or 3 values return false before anything is
    // bound. A failure part way leaves the earlier values bound.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement_)) return false;
    for (size_t i = 0; i < params.size(); ++i) {
        if (BindOne(statement_, static_cast<int>(i + 1), params[i]) != SQLITE_OK) return false;
    }
    return true;
}

bool BankStatement::Rebind(const std::vector<BankValue>& params) {
    // Reset keeps the old bindings, but Bind replaces all of them because the count must match.
    // Clearing the flags lets Step run again.
    sqlite3_reset(statement_);
    failed_ = false;
    done_ = false;
    return Bind(params);
}

bool BankStatement::Step() {
    // Stepping a finished statement would start it again from its first row.
    if (statement_ == nullptr || failed_ || done_) return false;
    const int rc = sqlite3_step(statement_);
    // This check comes before the result code, so even a step SQLite reported as SQLITE_ROW or
    // SQLITE_DONE counts as damage. The reset ends the read before the fault is noted.
    if (MappedReadFailed(sqlite3_db_handle(statement_))) {
        sqlite3_reset(statement_);
        Fail(SQLITE_CORRUPT);
        return false;
    }
    if (rc == SQLITE_ROW) return true;
    // Any result but a row ends the statement. Only a code other than SQLITE_DONE is a failure,
    // and it is reported with the connection's extended code.
    done_ = true;
    if (rc != SQLITE_DONE) Fail(sqlite3_extended_errcode(sqlite3_db_handle(statement_)));
    return false;
}

void BankStatement::Fail(int code) {
    done_ = true;
    failed_ = true;
    // SQLITE_OK is passed on as SQLITE_ERROR, so the sink never hears of a failure as a success.
    if (faults_ != nullptr) faults_->NoteStepFault(code == SQLITE_OK ? SQLITE_ERROR : code);
}

bool BankStatement::Run() {
    while (Step()) {
    }
    return !failed_;
}

int BankStatement::ColumnCount() const { return sqlite3_column_count(statement_); }

std::string BankStatement::ColumnName(int column) const {
    const char* name = Readable(column) ? sqlite3_column_name(statement_, column) : nullptr;
    return name == nullptr ? std::string() : std::string(name);
}

int BankStatement::ColumnIndex(std::string_view name) const {
    for (int i = 0; i < ColumnCount(); ++i) {
        const char* column = sqlite3_column_name(statement_, i);
        // The match ignores ASCII case over the length of `name`, and the NUL test requires the
        // column name to end there, so "num" does not match "number".
        if (column != nullptr && sqlite3_strnicmp(column, name.data(), static_cast<int>(name.size())) == 0 &&
            column[name.size()] == '\0') {
            return i;
        }
    }
    return -1;
}

bool BankStatement::Readable(int column) const {
    return statement_ != nullptr && column >= 0 && column < ColumnCount();
}

bool BankStatement::IsNull(int column) const {
    return !Readable(column) || sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int64_t BankStatement::Int(int column) const {
    return Readable(column) ? sqlite3_column_int64(statement_, column) : 0;
}

double BankStatement::Double(int column) const {
    return Readable(column) ? sqlite3_column_double(statement_, column) : 0.0;
}

std::string BankStatement::Text(int column) const {
    if (!Readable(column)) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (text == nullptr) return {};
    // The size is asked for after sqlite3_column_text, so it counts the bytes of the UTF-8 form
    // just produced. A NULL column gives a null pointer and so an empty string.
    const int size = sqlite3_column_bytes(statement_, column);
    return store::Utf8ToGbk(std::string_view(text, static_cast<size_t>(size)));
}

std::string BankStatement::Bytes(int column) const {
    if (!Readable(column)) return {};
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    if (data == nullptr) return {};
    const int size = sqlite3_column_bytes(statement_, column);
    return std::string(data, static_cast<size_t>(size));
}

BankValue BankStatement::Value(int column) const {
    if (!Readable(column)) return BankValue();
    switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            return Int(column);
        case SQLITE_FLOAT:
            return Double(column);
        case SQLITE_TEXT:
            return Text(column);
        case SQLITE_BLOB:
            return Blob{Bytes(column)};
        default:
            return BankValue();
    }
}

sqlite3_value* BankStatement::RawValue(int column) const {
    return Readable(column) ? sqlite3_column_value(statement_, column) : nullptr;
}

bool BankStatement::BindRaw(int position, sqlite3_value* value) {
    return statement_ != nullptr && sqlite3_bind_value(statement_, position, value) == SQLITE_OK;
}

std::string BankStatement::ColumnCollation(int column) const {
    // The collation comes from the declared column the result was read from. When there is no
    // origin table (an expression), or the lookup fails or finds no collation, BINARY is returned.
    const char* database = sqlite3_column_database_name(statement_, column);
    const char* table = sqlite3_column_table_name(statement_, column);
    const char* origin = sqlite3_column_origin_name(statement_, column);
    const char* collation = nullptr;
    if (database == nullptr || table == nullptr || origin == nullptr ||
        sqlite3_table_column_metadata(sqlite3_db_handle(statement_), database, table, origin,
                                      nullptr, &collation, nullptr, nullptr,
                                      nullptr) != SQLITE_OK ||
        collation == nullptr) {
        return "BINARY";
    }
    return collation;
}

void BankStatement::Reset() {
    sqlite3_reset(statement_);
    failed_ = false;
    done_ = false;
}

}  // namespace qbforge
