/*
 * Any open failure other than a wrong-password error gets a second attempt with read_only set;
 * true means either attempt succeeded.
 */
#include "core/library_reading.h"

#include "store/commands.h"
#include "store/database_error.h"

namespace qbforge {

bool OpenLibraryToRead(const std::string& path, const std::string& password) {
    if (store::OpenDatabase(path, password)) return true;
    if (store::LastDatabaseError() == store::dberr::kWrongPassword) return false;
    store::OpenDatabaseOptions options;
    options.password = password;
    options.read_only = true;
    return store::OpenDatabase(path, options);
}

}  // namespace qbforge
