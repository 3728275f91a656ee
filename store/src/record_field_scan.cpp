/*
 * Reads the named fields of every held record in the current database and passes each record's
 * decoded values to a callback. All names are resolved before scanning, so an unknown field fails
 * before any record is visited.
 */
#include "store/record_field_scan.h"

#include <string>

#include "store/command_support.h"
#include "store/field_value.h"

namespace store {

bool ReadFieldsOfEveryRecord(const std::vector<std::string_view>& names, const RecordFieldsVisit& visit) {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    std::vector<const FieldDescriptor*> fields;
    for (std::string_view name : names) {
        int32_t index = -1;
        const FieldDescriptor* field = db->FindField(name, &index);
        if (field == nullptr) return result.Set(dberr::kNoSuchField);
        fields.push_back(field);
    }
    int32_t count = 0, next_serial = 1;
    if (int32_t code = db->ReadRecordCount(&count, &next_serial)) return result.Set(code);
    CurrentRecordRestore restore(*db);
    std::vector<TypedValue> values(fields.size());
    std::string bytes;
    // Record numbers are 1-based, and the same values vector is refilled for each record. A field
    // read error stops the scan and becomes the result.
    return result.Set(ScanHeldRecords(*db, count, [&](int32_t record, const uint8_t* image) {
        RecordUnderTest under_test(*db, image);
        for (size_t k = 0; k < fields.size(); ++k) {
            if (int32_t code = db->ReadFieldValue(*fields[k], &bytes)) return code;
            values[k] = FieldBytesToValue(bytes, *fields[k]);
        }
        visit(record + 1, values);
        return int32_t(dberr::kOk);
    }));
}

}  // namespace store
