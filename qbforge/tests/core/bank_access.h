#pragma once
// Other programs and file permissions around a bank, for the tests: a
// reader holding the file, a file this process may only read, files that
// only look like banks. All made by our own code.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>

#include <vector>

#include "bank_fixture.h"
#include "store/file_bytes.h"

namespace qbforge::testing {

// Another program in the middle of reading the bank: it holds a read lock
// on the file, so no one can commit a change until it ends.
class BankReader {
public:
    explicit BankReader(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    }
    ~BankReader() {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    BankReader(const BankReader&) = delete;
    BankReader& operator=(const BankReader&) = delete;

private:
    sqlite3* db_ = nullptr;
};

// Another program in the middle of writing the bank: it holds the file
// exclusively, so no one can even read it until it ends.
class BankWriter {
public:
    explicit BankWriter(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        holds_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~BankWriter() { Release(); }
    BankWriter(const BankWriter&) = delete;
    BankWriter& operator=(const BankWriter&) = delete;

    bool holds() const { return holds_; }
    void Release() {
        if (db_ == nullptr) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool holds_ = false;
};

// While it lives, this thread reaches files as a user who owns none of
// them, also when the tests run as root (who would write a read-only file
// all the same): a write-protected bank is then really read-only for the
// program's own open. The file and the folders above it are made readable.
class ReadOnlyAccess {
public:
    explicit ReadOnlyAccess(const std::string& file) {
        ::chmod(file.c_str(), 0444);
        const std::string folder = file.substr(0, file.rfind('/'));
        ::chmod(folder.c_str(), 0755);
        if (::geteuid() == 0) {
            ::setfsuid(kNobody);
            switched_ = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == kNobody;
        }
        const int reader = ::open(file.c_str(), O_RDONLY);
        readable_ = reader >= 0;
        if (reader >= 0) ::close(reader);
        const int writer = ::open(file.c_str(), O_WRONLY);
        writable_ = writer >= 0;
        if (writer >= 0) ::close(writer);
    }
    ~ReadOnlyAccess() {
        if (switched_) ::setfsuid(0);
    }
    ReadOnlyAccess(const ReadOnlyAccess&) = delete;
    ReadOnlyAccess& operator=(const ReadOnlyAccess&) = delete;

    // False when this system let the file be written all the same, or kept
    // it from being read at all.
    bool ReallyReadOnly() const { return readable_ && !writable_; }

private:
    static constexpr uid_t kNobody = 65534;
    bool switched_ = false;
    bool readable_ = false;
    bool writable_ = true;
};

// Runs `sql` on the file at `path` through a plain connection, as another
// program writing the file would.
inline void RunOnFile(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << message;
}

// A bank file at `path` with `rows` and, after them, the row `damaged`
// (its number) whose content lies on pages with a broken link: the row is
// found by its number, but reading its content or deleting it meets the
// damage.
inline void MakeBankWithADamagedRow(const std::string& path, const std::vector<FixtureRow>& rows,
                                    const std::string& damaged) {
    {
        QuestionBank bank;
        MakeBank(bank, path, rows);
        InsertRows(bank, {{damaged, "damaged", 1, std::string(20000, 'x')}});
    }
    std::string bytes = store::testing::ReadFileBytes(path);
    const size_t pages = bytes.size() / kBankPageSize;
    ASSERT_GT(pages, 4u);
    // The row came last: its last two overflow pages end the file, the one
    // before the last linking to the last (a big-endian page number).
    const size_t before_last = (pages - 2) * kBankPageSize;
    ASSERT_EQ(bytes.substr(before_last, 4),
              std::string({0, 0, static_cast<char>(pages >> 8), static_cast<char>(pages & 0xFF)}));
    ASSERT_EQ(bytes.substr(before_last + 4, 8), "xxxxxxxx");
    bytes.replace(before_last, 4, std::string("\x7F\xFF\xFF\x00", 4));
    store::testing::WriteFileBytes(path, bytes);
}

}  // namespace qbforge::testing
