#pragma once
// What the exam-library commands share, for commands built on the same
// conventions elsewhere (record copy, delete and pack): the process-wide
// database list, the per-thread last result code, and scope guards that
// undo on every path (a record condition may end in an exception).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "store/database_error.h"
#include "store/database_list.h"
#include "store/table_database.h"
#include "store/typed_value.h"

namespace store {

// The process's open databases; closed at process end.
DatabaseList& ProcessDatabaseList();

void SetLastDatabaseError(int32_t code);

// A command's outcome: LastDatabaseError is 0 from construction on; Set
// stores a code and returns the command's logical result (code == 0).
class CommandResult {
public:
    CommandResult() { SetLastDatabaseError(0); }
    bool Set(int32_t code) {
        SetLastDatabaseError(code);
        return code == 0;
    }
};

// The record under test for a scope: field reads take their bytes from
// image until the scope ends.
class RecordUnderTest {
public:
    RecordUnderTest(TableDatabase& db, const uint8_t* image) : db_(db) { db_.SetRecordUnderTest(image); }
    ~RecordUnderTest() { db_.SetRecordUnderTest(nullptr); }
    RecordUnderTest(const RecordUnderTest&) = delete;
    RecordUnderTest& operator=(const RecordUnderTest&) = delete;

private:
    TableDatabase& db_;
};

// TableDatabase::LockAll for a scope; code() tells whether it was taken.
class WholeDatabaseLock {
public:
    explicit WholeDatabaseLock(TableDatabase& db) : db_(db), code_(db.LockAll()) {}
    ~WholeDatabaseLock() {
        if (code_ == 0) db_.UnlockAll();
    }
    int32_t code() const { return code_; }
    WholeDatabaseLock(const WholeDatabaseLock&) = delete;
    WholeDatabaseLock& operator=(const WholeDatabaseLock&) = delete;

private:
    TableDatabase& db_;
    int32_t code_;
};

// TableDatabase::LockRecord for a scope; code() tells whether it was taken.
class RecordLock {
public:
    RecordLock(TableDatabase& db, int32_t record)
        : db_(db), record_(record), code_(db.LockRecord(record, true)) {}
    ~RecordLock() {
        if (code_ == 0) db_.LockRecord(record_, false);
    }
    int32_t code() const { return code_; }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    TableDatabase& db_;
    int32_t record_;
    int32_t code_;
};

// Puts the current record back where it was when the scope ends.
class CurrentRecordRestore {
public:
    explicit CurrentRecordRestore(TableDatabase& db) : db_(db), saved_(db.current_record()) {}
    ~CurrentRecordRestore() { db_.set_current_record(saved_); }
    CurrentRecordRestore(const CurrentRecordRestore&) = delete;
    CurrentRecordRestore& operator=(const CurrentRecordRestore&) = delete;

private:
    TableDatabase& db_;
    int32_t saved_;
};

// Calls visit(record index, image) for each record from the first, read in
// batches of ScanBatchRecords() by read_batch (ReadRecordImages or
// ReadHeldRecordImages) with the current record following along. Stops at
// the first non-zero code visit returns; a short read gives -62.
using ReadRecordBatch = int32_t (TableDatabase::*)(int32_t first, int32_t count,
                                                   std::vector<uint8_t>* images, int32_t* read);
template <typename Visit>
int32_t ScanRecordBatches(TableDatabase& db, int32_t count, ReadRecordBatch read_batch, Visit visit) {
    const int32_t batch = db.ScanBatchRecords();
    const auto size = static_cast<size_t>(db.record_size());
    std::vector<uint8_t> images;
    db.set_current_record(0);
    for (int32_t first = 0; first < count; first += batch) {
        const int32_t want = std::min(batch, count - first);
        int32_t read = 0;
        if (int32_t code = (db.*read_batch)(first, want, &images, &read)) return code;
        for (int32_t k = 0; k < read; ++k) {
            db.set_current_record(first + k);
            if (int32_t code = visit(first + k, &images[size_t(k) * size])) return code;
        }
        if (read < want) return dberr::kReadRecordFailed;
    }
    return dberr::kOk;
}

// For a caller that holds the whole-database lock.
template <typename Visit>
int32_t ScanRecords(TableDatabase& db, int32_t count, Visit visit) {
    return ScanRecordBatches(db, count, &TableDatabase::ReadRecordImages, visit);
}

// Each batch's records held while they are read, as a read of one record
// holds it: for readers that lock nothing else.
template <typename Visit>
int32_t ScanHeldRecords(TableDatabase& db, int32_t count, Visit visit) {
    return ScanRecordBatches(db, count, &TableDatabase::ReadHeldRecordImages, visit);
}

}  // namespace store
