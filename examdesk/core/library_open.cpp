/*
 * Opens an exam library through the store engine: first for reading and writing, then read-only
 * unless the engine refused the password. It also probes the file read-only to see whether it
 * holds fewer records than its header counts. Each failure carries the engine's last error code,
 * and LibraryErrorMessage turns that code into a UTF-8 message.
 */
#include "core/library_open.h"

#include "store/commands.h"
#include "store/database_error.h"
#include "store/gbk.h"

namespace examdesk {

LibraryOpenResult OpenLibraryForReading(const std::string& path, const std::string& password,
                                        const std::string& alias) {
    store::OpenDatabaseOptions options;
    options.alias = alias;
    options.password = password;
    LibraryOpenResult result;
    if (store::OpenDatabase(path, options)) {
        result.opened = true;
        return result;
    }
    result.code = store::LastDatabaseError();
    // A refused password would be refused read-only as well, so the first code is returned without
    // a second open.
    if (IsWrongPassword(result.code)) return result;
    options.read_only = true;
    if (store::OpenDatabase(path, options)) {
        // The fields are opened, read_only and code, so the code of the failed writable open is
        // reset to 0.
        result = {true, true, 0};
        return result;
    }
    // The read-only attempt says why the library cannot be read at all.
    result.code = store::LastDatabaseError();
    return result;
}

bool LibraryFoundShort(const std::string& path, const std::vector<std::string>& passwords) {
    // Each successful probe closes this alias at once, so the check leaves nothing open under its
    // name.
    static constexpr const char* kAlias = "lengthcheck";
    for (const std::string& password : passwords) {
        store::OpenDatabaseOptions options;
        options.alias = kAlias;
        options.password = password;
        options.read_only = true;
        if (store::OpenDatabase(path, options)) {
            store::CloseDatabase(kAlias);
            return false;
        }
        const int32_t code = store::LastDatabaseError();
        // The engine's size error is the one sign of a short file; it ends the loop whatever
        // passwords are left.
        if (code == store::dberr::kFileSizeWrong) return true;
        // Only a refused password moves on to the next one; any other failure gives false, and the
        // real open reports it.
        if (!IsWrongPassword(code)) return false;
    }
    return false;
}

bool IsWrongPassword(int32_t code) { return code == store::dberr::kWrongPassword; }

std::string LibraryErrorMessage(const std::string& library_path, const std::string& what,
                                int32_t code) {
    // The engine's error text comes as GBK and is converted, so the whole message is UTF-8.
    return "考试库【" + library_path + "】" + what + "：" +
           store::GbkToUtf8(store::GetDatabaseErrorText(code));
}

}  // namespace examdesk
