// Choosing the current database and the current record by number.

#include "store/command_support.h"
#include "store/record_commands.h"

namespace store {

// Whatever the database list's Select reports is passed through result.Set, and its value is
// returned.
bool SelectDatabase(std::string_view name) {
    CommandResult result;
    return result.Set(ProcessDatabaseList().Select(name));
}

void CloseAllDatabases() {
    CommandResult result;
    ProcessDatabaseList().CloseAll();
}

// Record positions are kept from zero, so the number given out counts from one: position 0 reads
// as 1. With no current database, 0 comes back.
int32_t GetRecordNumber() {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) {
        result.Set(dberr::kNoCurrentDatabase);
        return 0;
    }
    return db->current_record() + 1;
}

// TableDatabase::GoToRecord subtracts one and clamps into the records held, so 0 or a too-large
// number still succeeds.
bool GoToRecord(int32_t number) {
    CommandResult result;
    TableDatabase* db = ProcessDatabaseList().Current();
    if (db == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    return result.Set(db->GoToRecord(number));
}

}  // namespace store
