// Choosing the current database and the current record by number.

#include <algorithm>

#include "store/command_support.h"
#include "store/record_commands.h"

namespace store {

bool SelectDatabase(std::string_view name) {
    CommandResult result;
    return result.Set(ProcessDatabaseList().Select(name));
}

void CloseAllDatabases() {
    CommandResult result;
    ProcessDatabaseList().CloseAll();
}

int32_t GetRecordNumber() {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) {
        result.Set(dberr::kNoCurrentDatabase);
        return 0;
    }
    return db->current_record() + 1;
}

bool GoToRecord(int32_t number) {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    int32_t count = 0, next_serial = 1;
    if (int32_t code = db->ReadRecordCount(&count, &next_serial)) return result.Set(code);
    // In 64 bits: number - 1 must not wrap for the smallest integer.
    const int64_t index = std::min<int64_t>(int64_t(number) - 1, int64_t(count) - 1);
    db->set_current_record(static_cast<int32_t>(std::max<int64_t>(index, 0)));
    return result.Set(dberr::kOk);
}

}  // namespace store
