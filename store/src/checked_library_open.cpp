#include "store/checked_library_open.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "store/command_support.h"
#include "store/database_names.h"
#include "store/link_guard.h"

namespace store {
namespace {

// The files a library's names reached at one moment, as the engine's open
// reaches them; none where no file was there.
struct ReachedFiles {
    std::string refusal;
    std::string edb_name;
    std::string memo_name;
    std::optional<FileId> edb;
    std::optional<FileId> memo;
};

std::optional<FileId> Reached(const std::string& path, std::string* refusal) {
    const WriteTarget target = ResolveWriteTarget(path);
    if (!target.allowed()) {
        *refusal = target.refusal;
        return std::nullopt;
    }
    struct stat st;
    if (::lstat(target.path.c_str(), &st) != 0) return std::nullopt;
    // A link that came after the links were followed.
    if (S_ISLNK(st.st_mode)) *refusal = SwappedNameRefusal(path);
    return FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

ReachedFiles Reach(const std::string& edb_path) {
    ReachedFiles found;
    const std::string named = DatabaseFileName(edb_path);
    found.refusal = LibraryWriteRefusal(named);
    if (!found.refusal.empty()) return found;
    found.edb_name = ResolveNameCase(FullPath(named));
    found.memo_name = ResolveNameCase(MemoFileName(found.edb_name));
    found.edb = Reached(found.edb_name, &found.refusal);
    if (found.refusal.empty()) found.memo = Reached(found.memo_name, &found.refusal);
    return found;
}

bool Is(EncryptedFile& file, const std::optional<FileId>& expected) {
    FileId id;
    return expected && file.raw().Identify(&id) == FileError::kNone && id == *expected;
}

// The name of the file that the open found in another place than the
// check, empty when it found the files checked. The memo file counts only
// where the table has one: a library without memo fields never opens it.
std::string NameOpenedElsewhere(TableDatabase& db, const ReachedFiles& reached) {
    if (!Is(db.database_file(), reached.edb)) return reached.edb_name;
    if (db.memo_file() != nullptr && !Is(*db.memo_file(), reached.memo)) return reached.memo_name;
    return {};
}

}  // namespace

CheckedLibraryOpen OpenLibraryAsChecked(const std::string& edb_path, OpenDatabaseOptions options) {
    options.read_only = false;
    const ReachedFiles before = Reach(edb_path);
    if (!before.refusal.empty()) return {false, before.refusal};
    DatabaseList& list = ProcessDatabaseList();
    const int32_t current_before = list.current_index();
    TakeLinkRefusal();
    if (!OpenDatabase(edb_path, options)) {
        // A link swapped in at the very moment of the open makes it fail:
        // said for what it is.
        if (std::optional<std::string> refusal = TakeLinkRefusal()) return {false, std::move(*refusal)};
        return {};
    }
    if (const std::string swapped = NameOpenedElsewhere(*list.Current(), before); !swapped.empty()) {
        list.CloseAt(list.current_index());
        list.set_current_index(current_before);
        SetLastDatabaseError(dberr::kAccessDenied);
        return {false, SwappedNameRefusal(swapped)};
    }
    return {true, {}};
}

}  // namespace store
