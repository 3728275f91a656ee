/*
 * Implements the process-wide database commands over one DatabaseList. Each command finds the
 * current TableDatabase, runs the engine call and hands its code to a CommandResult, while
 * SetLastDatabaseError keeps a code per thread. Field values are checked against their fields and
 * turned into field bytes before they reach the engine. WriteFields does this either for the
 * current record or, under a condition, for every matching record while the whole database is
 * locked. AppendRecords groups records into batches and falls back to one record at a time to find
 * the one that fails, and reads of a missing database or field end in FatalError.
 */
#include "store/commands.h"

#include <algorithm>
#include <span>

#include "store/command_support.h"
#include "store/database_files.h"
#include "store/fatal_error.h"
#include "store/field_value.h"

namespace store {
namespace {

// Each thread keeps its own code, so one thread's command never shows in another thread's
// LastDatabaseError.
thread_local int32_t t_last_database_error = 0;

// A field-value pair of WriteFields resolved to its field.
struct Assignment {
    int32_t field;
    const FieldDescriptor* descriptor;
    const TypedValue* value;
};

TypedValue ReadOf(TableDatabase& db, const FieldDescriptor& field, CommandResult& result) {
    std::string bytes;
    // On a failed read the engine's code goes into result, and an empty value of the field's type
    // comes back, so callers still get a value of the expected kind.
    if (int32_t code = db.ReadFieldValue(field, &bytes)) {
        result.Set(code);
        return TypedValue::EmptyOf(FieldTypeToTypeTag(field.type));
    }
    return FieldBytesToValue(bytes, field);
}

// The field bytes of a record's values (by position; omitted ones left
// out); -72 when one does not fit its field.
int32_t RecordWrites(const TableDatabase& db, const std::vector<TypedValue>& values,
                     std::vector<FieldWrite>* writes) {
    // Values beyond the field count are ignored. With 3 fields and 5 values, only the first 3 are
    // looked at, and a shorter list leaves the remaining fields unwritten.
    const size_t used = std::min(values.size(), size_t(db.field_count()));
    writes->clear();
    writes->reserve(used);
    for (size_t i = 0; i < used; ++i) {
        if (values[i].omitted()) continue;
        const FieldDescriptor& field = db.fields()[i];
        // One value that does not fit fails the whole record.
        if (!ValueFitsField(values[i], field)) return dberr::kValueTypeMismatch;
        writes->push_back({static_cast<int32_t>(i), ValueToFieldBytes(values[i], field)});
    }
    return dberr::kOk;
}

TableDatabase& CurrentOrFatal() {
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) {
        SetLastDatabaseError(dberr::kNoCurrentDatabase);
        FatalError("未指定当前数据库或者指定数据库未打开");
    }
    return *db;
}

[[noreturn]] void NoSuchField() {
    SetLastDatabaseError(dberr::kNoSuchField);
    FatalError("指定字段不存在");
}

// The field bytes of every pair for the record at hand, calling callbacks
// now. -76 when a callback's value does not fit its field.
int32_t ResolveValues(const std::vector<Assignment>& pairs, std::vector<FieldWrite>* writes) {
    writes->clear();
    for (const Assignment& pair : pairs) {
        TypedValue computed;
        const TypedValue* value = pair.value;
        if (value->tag() == TypeTag::kCallback) {
            // An empty callback yields a default TypedValue, which must still fit the field.
            computed = value->callback() ? value->callback()() : TypedValue();
            if (!ValueFitsField(computed, *pair.descriptor)) return dberr::kExpressionType;
            // computed lives until the end of this pass, long enough for the conversion just
            // below.
            value = &computed;
        }
        writes->push_back({pair.field, ValueToFieldBytes(*value, *pair.descriptor)});
    }
    return dberr::kOk;
}

bool WriteFieldsImpl(const RecordCondition* condition, const std::vector<FieldAssignment>& assignments) {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    // Without a condition the current record is the target, so a position below zero fails before
    // any field is looked up.
    if (condition == nullptr && db->current_record() < 0) return result.Set(dberr::kNoCurrentRecord);

    std::vector<Assignment> pairs;
    for (const FieldAssignment& assignment : assignments) {
        int32_t index = -1;
        const FieldDescriptor* field = db->FindField(assignment.name, &index);
        // A name the table lacks is passed over silently rather than reported.
        if (field == nullptr) continue;
        const TypedValue& value = assignment.value;
        // Plain values are all checked before anything is written, so a bad one leaves every
        // record untouched. Callback values can only be checked record by record.
        if (value.tag() != TypeTag::kCallback && !ValueFitsField(value, *field)) {
            return result.Set(dberr::kValueTypeMismatch);
        }
        pairs.push_back({index, field, &value});
    }
    // When no assignment names a known field, the command succeeds with nothing written.
    if (pairs.empty()) return result.Set(dberr::kOk);

    if (condition == nullptr) {
        // Callbacks are asked for their values only once the record is held
        // and its bytes are read, which tells that it exists: after the last
        // record nothing runs (-60).
        return result.Set(db->WriteRecord(db->current_record(), [&pairs](std::vector<FieldWrite>* made) {
            return ResolveValues(pairs, made);
        }));
    }

    WholeDatabaseLock lock(*db);
    if (lock.code() != dberr::kOk) return result.Set(lock.code());
    int32_t count = 0, serial = 1;
    if (int32_t code = db->ReadRecordCount(&count, &serial)) return result.Set(code);
    CurrentRecordRestore restore(*db);
    int32_t index_code = dberr::kOk;
    std::vector<FieldWrite> writes;
    const int32_t code = ScanRecords(*db, count, [&](int32_t record, const uint8_t* image) {
        RecordUnderTest under_test(*db, image);
        // RecordUnderTest lets the condition read this record's image. A false condition skips the
        // record without writing it.
        if (!(*condition)()) return dberr::kOk;
        if (int32_t resolved = ResolveValues(pairs, &writes)) return resolved;
        const int32_t written = db->WriteRecord(record, writes);
        // A key that could not be changed is reported; the record is written.
        if (written == dberr::kIndexUpdateFailed) {
            index_code = written;
            return dberr::kOk;
        }
        return written;
    });
    // A scan error takes precedence over a remembered index failure. Example: an index failure on
    // one record with success everywhere else reports kIndexUpdateFailed.
    return result.Set(code != dberr::kOk ? code : index_code);
}

}  // namespace

DatabaseList& ProcessDatabaseList() {
    // Created on first use and shared by every command in the process.
    static DatabaseList list;
    return list;
}

void SetLastDatabaseError(int32_t code) { t_last_database_error = code; }

int32_t LastDatabaseError() { return t_last_database_error; }

bool CreateDatabase(std::string_view file_name, const std::vector<FieldInf>& fields) {
    CommandResult result;
    return result.Set(
        CreateDatabaseFiles(std::string(file_name), fields, ProcessDatabaseList().file_system()));
}

bool OpenDatabase(std::string_view file_name, const OpenDatabaseOptions& options) {
    CommandResult result;
    DatabaseList::OpenRequest request;
    request.path = std::string(file_name);
    request.password = options.password;
    request.read_only = options.read_only;
    // share_mode is stored one lower: 2 becomes 1, and no share mode gives 0.
    request.share = options.share_mode ? *options.share_mode - 1 : 0;
    request.alias = options.alias;
    for (const std::string& name : options.index_files) {
        // Empty index file names are dropped before the request is made.
        if (!name.empty()) request.index_files.push_back(name);
    }
    return result.Set(ProcessDatabaseList().Open(request));
}

bool OpenDatabase(std::string_view file_name, std::string_view password) {
    OpenDatabaseOptions options;
    options.password = std::string(password);
    return OpenDatabase(file_name, options);
}

void CloseDatabase(std::string_view name) {
    CommandResult result;
    ProcessDatabaseList().CloseNamed(name);
}

void GoToFirstRecord() {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) {
        result.Set(dberr::kNoCurrentDatabase);
        return;
    }
    // Moves to position 0 without checking whether the table has any records.
    db->set_current_record(0);
}

bool SkipRecords(int32_t count) {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    return result.Set(db->Skip(count));
}

bool IsAfterLastRecord() {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) {
        result.Set(dberr::kNoCurrentDatabase);
        return false;
    }
    // Starts as true, so a check that leaves it unset reports after-last. With no database the
    // answer is false.
    bool after = true;
    result.Set(db->IsAfterLast(&after));
    return after;
}

TypedValue ReadField(std::string_view name) {
    CommandResult result;
    TableDatabase& db = CurrentOrFatal();
    int32_t index = -1;
    const FieldDescriptor* field = db.FindField(name, &index);
    if (field == nullptr) NoSuchField();
    return ReadOf(db, *field, result);
}

TypedValue ReadField(int32_t number) {
    CommandResult result;
    TableDatabase& db = CurrentOrFatal();
    // Numbers count from 1, so number 1 asks FieldAt for index 0.
    const FieldDescriptor* field = db.FieldAt(number - 1);
    if (field == nullptr) NoSuchField();
    return ReadOf(db, *field, result);
}

std::string ReadFieldText(std::string_view name) { return ReadField(name).ToText(); }
int32_t ReadFieldInt(std::string_view name) { return ReadField(name).ToInt(); }
float ReadFieldFloat(std::string_view name) { return ReadField(name).ToFloat(); }
double ReadFieldDouble(std::string_view name) { return ReadField(name).ToDouble(); }

bool AppendRecord(const std::vector<TypedValue>& values) {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    std::vector<FieldWrite> writes;
    if (int32_t code = RecordWrites(*db, values, &writes)) return result.Set(code);
    return result.Set(db->AppendRecord(writes));
}

size_t AppendRecords(const std::vector<std::vector<TypedValue>>& records) {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) {
        result.Set(dberr::kNoCurrentDatabase);
        return 0;
    }
    size_t appended = 0;
    int32_t code = dberr::kOk;
    int32_t index_code = dberr::kOk;
    std::vector<std::vector<FieldWrite>> batch;
    // The first n records of the batch in one engine append; true when
    // they are appended.
    const auto append = [&](size_t first, size_t n) {
        code = db->AppendRecords(std::span(batch).subspan(first, n));
        // An index update failure still counts as appended. It is kept in index_code and reported
        // only if nothing else fails.
        if (code == dberr::kIndexUpdateFailed) index_code = code;
        if (code != dberr::kOk && code != dberr::kIndexUpdateFailed) return false;
        appended += n;
        return true;
    };
    while (appended < records.size()) {
        // The next batch ends before the first record whose values do not fit.
        batch.clear();
        size_t bytes = 0;
        // A batch ends at kAppendBatchRecords records or once its bytes reach kAppendBatchBytes.
        // The byte test comes before each record, so the last record may push the total past the
        // limit.
        while (appended + batch.size() < records.size() && batch.size() < kAppendBatchRecords &&
               bytes < kAppendBatchBytes) {
            std::vector<FieldWrite> writes;
            if ((code = RecordWrites(*db, records[appended + batch.size()], &writes)) != dberr::kOk) break;
            for (const FieldWrite& write : writes) bytes += write.bytes.size();
            batch.push_back(std::move(writes));
        }
        // An empty batch means the very next record does not fit; code holds its error and nothing
        // more is appended.
        if (batch.empty()) break;
        // Kept aside because append overwrites code.
        const int32_t unfit_code = code;
        if (append(0, batch.size())) {
            code = unfit_code;
            // Example: if the third of 5 records does not fit, the batch holds the first two. They
            // are appended, and the loop then stops on the mismatch.
            if (code != dberr::kOk) break;
            continue;
        }
        // None of the batch was appended. Record by record, the one that
        // fails is the one reported, and those before it stay appended.
        size_t done = 0;
        while (done < batch.size() && append(done, 1)) ++done;
        // The record at position done failed, so code holds its error and appending stops.
        if (done < batch.size()) break;
        code = unfit_code;
        if (code != dberr::kOk) break;
    }
    // When every record is appended, the result is kOk or the remembered index failure; otherwise
    // it is the error that stopped the run. In the example above, the mismatch is reported and 2
    // is returned.
    result.Set(appended == records.size() ? index_code : code);
    return appended;
}

bool WriteFields(const std::vector<FieldAssignment>& assignments) {
    return WriteFieldsImpl(nullptr, assignments);
}

bool WriteFields(const RecordCondition& condition, const std::vector<FieldAssignment>& assignments) {
    // An empty condition counts as none given.
    return WriteFieldsImpl(condition ? &condition : nullptr, assignments);
}

bool WriteField(std::string_view name, const TypedValue& value) {
    return WriteFields({FieldAssignment{std::string(name), value}});
}

bool SetDatabasePassword(std::string_view password) {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    // The text "?" is refused as a password before it reaches the engine.
    if (password == "?") return result.Set(dberr::kInvalidPasswordText);
    return result.Set(db->SetPassword(password));
}

}  // namespace store
