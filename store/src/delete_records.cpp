// Marking records deleted: the serial is negated in place and nothing else
// of the record changes, so a deleted record keeps its values (and its memo
// chains) until the database is packed.

#include "store/byte_order.h"
#include "store/command_support.h"
#include "store/record_commands.h"

namespace store {
namespace {

// Byte offset of a record's start, computed in 64 bits so that record * record_size cannot
// overflow int32.
int64_t RecordOffset(const TableDatabase& db, int32_t record) {
    return db.data_start() + int64_t(record) * db.record_size();
}

// Negates a live serial; one already negative (or 0) stays as it is.
int32_t MarkDeleted(TableDatabase& db, int32_t record, int32_t serial) {
    // A serial of 5 is written as -5; a negative or zero serial is left as it is, with no write.
    if (serial <= 0) return dberr::kOk;
    // Only the serial bytes are rewritten; the rest of the record stays untouched.
    uint8_t bytes[format::kSerialSize];
    StoreI32(bytes, -serial);
    const FileError e = db.database_file().WriteAt(RecordOffset(db, record), bytes, sizeof bytes);
    return e == FileError::kNone ? dberr::kOk : MapFileError(e);
}

int32_t DeleteCurrentRecord(TableDatabase& db) {
    const int32_t record = db.current_record();
    // A negative current record means there is none.
    if (record < 0) return dberr::kNoCurrentRecord;
    // The record lock is held across the read and the write.
    if (int32_t code = db.LockRecord(record, true)) return code;
    auto work = [&]() -> int32_t {
        int64_t length = 0;
        if (FileError e = db.database_file().Length(&length); e != FileError::kNone) {
            return MapFileError(e);
        }
        // A record that lies past the end of the file is treated as no current record.
        if (RecordOffset(db, record) + format::kSerialSize > length) return dberr::kNoCurrentRecord;
        uint8_t bytes[format::kSerialSize];
        size_t got = 0;
        const FileError e = db.database_file().ReadAt(RecordOffset(db, record), bytes, sizeof bytes, &got);
        if (e != FileError::kNone) return MapFileError(e);
        if (got != sizeof bytes) return dberr::kReadRecordFailed;
        return MarkDeleted(db, record, LoadI32(bytes));
    };
    const int32_t code = work();
    // The unlock runs even when the work failed; its error is reported only if the work succeeded.
    const int32_t unlock = db.LockRecord(record, false);
    return code != dberr::kOk ? code : unlock;
}

int32_t DeleteMatchingRecords(TableDatabase& db, const RecordCondition& condition) {
    // Locking the whole database keeps the count and the records steady for the scan.
    WholeDatabaseLock lock(db);
    if (lock.code() != dberr::kOk) return lock.code();
    int32_t count = 0, next_serial = 1;
    if (int32_t code = db.ReadRecordCount(&count, &next_serial)) return code;
    CurrentRecordRestore restore(db);
    return ScanRecords(db, count, [&](int32_t record, const uint8_t* image) {
        RecordUnderTest under_test(db, image);
        // The condition takes no arguments; it sees the record through the RecordUnderTest object
        // made just before it.
        if (!condition()) return int32_t(dberr::kOk);
        return MarkDeleted(db, record, LoadI32(image));
    });
}

}  // namespace

bool DeleteRecords() {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    return result.Set(DeleteCurrentRecord(*db));
}

bool DeleteRecords(const RecordCondition& condition) {
    // An empty condition falls back to deleting the current record.
    if (!condition) return DeleteRecords();
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    return result.Set(DeleteMatchingRecords(*db, condition));
}

}  // namespace store
