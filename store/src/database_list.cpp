/*
 * Keeps the open libraries in the order they were opened, together with the index of the current
 * one, where -1 means none. Open normalises the path, refuses a library already open, and appends
 * the new one as current. Find looks a name up by alias, then by file title, then by full path,
 * and finally by file identity. Select, CloseNamed and CloseAt build on Find, and closing shifts
 * the current index so it still points at the same library.
 */
#include "store/database_list.h"

#include <sys/stat.h>

#include "store/database_error.h"
#include "store/database_names.h"

namespace store {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    // Device and inode match whenever two paths reach one file, through links or otherwise.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int32_t DatabaseList::Open(const OpenRequest& request) {
    if (request.path.empty()) return dberr::kFileNotFound;
    // The same form Find compares against: absolute, normalised, with the default extension and
    // the on-disk letter case.
    const std::string full_path = ResolveNameCase(FullPath(DatabaseFileName(request.path)));
    for (const auto& open : databases_) {
        // A second open of the same path is refused, with letter case ignored.
        if (EqualIgnoringAsciiCase(open->full_path(), full_path)) return dberr::kAlreadyOpen;
    }
    auto database = std::make_unique<TableDatabase>();
    TableDatabase::OpenRequest table_request;
    table_request.full_path = full_path;
    table_request.password = request.password;
    table_request.read_only = request.read_only;
    table_request.share = ShareModeFromNumber(request.share);
    table_request.alias = request.alias;
    table_request.index_files = request.index_files;
    // On failure the new object is dropped and the list is left as it was.
    if (int32_t code = database->Open(*fs_, table_request)) return code;
    databases_.push_back(std::move(database));
    // The newly opened library becomes the current one.
    current_ = size() - 1;
    return dberr::kOk;
}

int32_t DatabaseList::Find(std::string_view name) const {
    if (name.empty()) return -1;
    // Each pass searches from the newest entry, so when aliases clash the most recently opened
    // library wins.
    for (int32_t k = size() - 1; k >= 0; --k) {
        if (EqualIgnoringAsciiCaseGbk(databases_[size_t(k)]->alias(), name)) return k;
    }
    for (int32_t k = size() - 1; k >= 0; --k) {
        if (EqualIgnoringAsciiCase(databases_[size_t(k)]->file_title(), name)) return k;
    }
    for (int32_t k = size() - 1; k >= 0; --k) {
        if (EqualIgnoringAsciiCase(databases_[size_t(k)]->full_path(), name)) return k;
    }
    // The name as it stands: unlike Open, no extension is added, so a path
    // without one names no library.
    const std::string path = ResolveNameCase(FullPath(name));
    struct stat named;
    // A name that matches no existing file cannot match by identity.
    if (::stat(path.c_str(), &named) != 0) return -1;
    for (int32_t k = size() - 1; k >= 0; --k) {
        struct stat open;
        // Open entries whose path cannot be examined are skipped.
        if (::stat(databases_[size_t(k)]->full_path().c_str(), &open) == 0 && SameFile(open, named)) return k;
    }
    return -1;
}

int32_t DatabaseList::Select(std::string_view name) {
    const int32_t index = Find(name);
    if (index < 0) return dberr::kDatabaseNotOpen;
    current_ = index;
    return dberr::kOk;
}

void DatabaseList::CloseNamed(std::string_view name) {
    if (name.empty()) {
        // An empty name closes the current library.
        CloseAt(-1);
        return;
    }
    const int32_t index = Find(name);
    if (index >= 0) CloseAt(index);
}

void DatabaseList::CloseAt(int32_t index) {
    // -1 selects the current library.
    if (index == -1) index = current_;
    if (index < 0 || index >= size()) return;
    databases_.erase(databases_.begin() + index);
    // Closing the current library leaves none current. Closing an earlier one shifts the index
    // down: with current 3, closing 1 makes it 2.
    if (index == current_) {
        current_ = -1;
    } else if (index < current_) {
        --current_;
    }
}

void DatabaseList::CloseAll() {
    databases_.clear();
    current_ = -1;
}

TableDatabase* DatabaseList::At(int32_t index) {
    if (index < 0 || index >= size()) return nullptr;
    return databases_[size_t(index)].get();
}

}  // namespace store
