#include "core/guarded_bank_vfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>

#include "core/bank_own_files.h"
#include "core/bank_side_files.h"
#include "store/mapped_region_guard.h"

namespace qbforge {
namespace {

constexpr const char* kVfsName = "qbforge-guarded";

sqlite3_vfs* g_posix = nullptr;
sqlite3_vfs g_guarded;

// The databases open through this VFS, by the names SQLite gave them; a
// name twice when two connections have it open.
struct OpenDatabases {
    std::mutex mutex;
    std::multiset<std::string> names;
};

OpenDatabases& Databases() {
    static OpenDatabases databases;
    return databases;
}

void NoteDatabaseOpened(const char* name) {
    OpenDatabases& open = Databases();
    const std::lock_guard<std::mutex> lock(open.mutex);
    open.names.insert(name);
}

void NoteDatabaseClosed(const char* name) {
    OpenDatabases& open = Databases();
    const std::lock_guard<std::mutex> lock(open.mutex);
    if (const auto it = open.names.find(name); it != open.names.end()) open.names.erase(it);
}

// The open database that `path` is a file of (bank_own_files.h).
std::optional<std::string> OpenDatabaseOwning(const char* path) {
    OpenDatabases& open = Databases();
    const std::lock_guard<std::mutex> lock(open.mutex);
    for (const std::string& database : open.names) {
        if (IsOwnFileOf(path, database)) return database;
    }
    return std::nullopt;
}

// SQLite looks for and deletes files by name: the journal and WAL of a
// database it opened, a super-journal that a journal names and the
// journals a super-journal lists. Only files of a database open here exist
// for it; any other name is absent, and is never deleted.
int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
    if (name == nullptr || !OpenDatabaseOwning(name)) {
        *result = 0;
        return SQLITE_OK;
    }
    return g_posix->xAccess(g_posix, name, flags, result);
}

int Delete(sqlite3_vfs*, const char* name, int sync_folder) {
    if (name == nullptr || !OpenDatabaseOwning(name)) return SQLITE_IOERR_DELETE;
    return g_posix->xDelete(g_posix, name, sync_folder);
}

// A database file: our methods in front, SQLite's POSIX file behind.
struct GuardedFile {
    sqlite3_file base;
    sqlite3_file* real;
    const char* database_name;
    int slot;
    const void* mapped_base;
    bool shm_checked;
};

constexpr int kFileHeader = static_cast<int>((sizeof(GuardedFile) + 15) / 16 * 16);

GuardedFile* Guarded(sqlite3_file* file) { return reinterpret_cast<GuardedFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Guarded(file)->real; }
const sqlite3_io_methods* RealMethods(sqlite3_file* file) { return Real(file)->pMethods; }

mode_t DatabaseMode(const std::string& database_path) {
    struct stat st {};
    if (!database_path.empty() && ::stat(database_path.c_str(), &st) == 0) return st.st_mode & 0777;
    return 0644;
}

// SQLITE_OK when SQLite may go on and open `path` itself.
int PrepareSideFile(const std::string& path, const std::string& database_path, bool create) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const SideFileCheck check = CheckSideFile(path, database_path);
        switch (check.state) {
            case SideFileState::kUsable:
                return SQLITE_OK;
            case SideFileState::kRefused:
                NoteSideFileRefusal({path, check.reason});
                return SQLITE_CANTOPEN;
            case SideFileState::kAbsent:
                break;
        }
        // Nothing there to read; a file that appears only now is not taken
        // unseen.
        if (!create) return SQLITE_CANTOPEN;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              DatabaseMode(database_path));
        if (fd >= 0) {
            ::close(fd);
            return SQLITE_OK;
        }
        // A folder we cannot write: SQLite's own open fails the same way.
        if (errno != EEXIST) return SQLITE_OK;
        // Planted at this very moment: judged like any other.
    }
    return SQLITE_CANTOPEN;
}

// How far the file's mapping reaches now: the file, up to the map's limit.
sqlite3_int64 MappedBytes(sqlite3_file* real) {
    sqlite3_int64 size = 0;
    sqlite3_int64 limit = -1;  // asks without changing it
    if (real->pMethods->xFileSize(real, &size) != SQLITE_OK) size = 0;
    if (real->pMethods->xFileControl(real, SQLITE_FCNTL_MMAP_SIZE, &limit) != SQLITE_OK) limit = 0;
    return std::max<sqlite3_int64>(0, std::min(size, limit));
}

void NoteFetched(GuardedFile* file, const void* page, sqlite3_int64 offset, int amount) {
    const void* base = static_cast<const char*>(page) - offset;
    sqlite3_int64 bytes = offset + amount;
    if (base != file->mapped_base) {
        bytes = std::max(bytes, MappedBytes(file->real));
        file->mapped_base = base;
    }
    store::NoteMappedRegion(file->slot, base, static_cast<uint64_t>(bytes));
}

void Forget(GuardedFile* file) {
    store::ForgetMappedRegion(file->slot);
    file->mapped_base = nullptr;
}

// After SQLite may have mapped the file anew: where the map starts now.
void FindMapping(GuardedFile* file) {
    Forget(file);
    sqlite3_file* real = file->real;
    void* page = nullptr;
    if (real->pMethods->xFetch(real, 0, 1, &page) == SQLITE_OK && page != nullptr) {
        NoteFetched(file, page, 0, 1);
        real->pMethods->xUnfetch(real, 0, page);
    }
}

int Close(sqlite3_file* file) {
    GuardedFile* guarded = Guarded(file);
    const int rc = guarded->real->pMethods != nullptr
                       ? guarded->real->pMethods->xClose(guarded->real)
                       : SQLITE_OK;
    store::ReleaseMappedRegionSlot(guarded->slot);
    guarded->slot = store::kNoSlot;
    if (guarded->database_name != nullptr) NoteDatabaseClosed(guarded->database_name);
    guarded->database_name = nullptr;
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return RealMethods(file)->xRead(Real(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    return RealMethods(file)->xWrite(Real(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return RealMethods(file)->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) { return RealMethods(file)->xSync(Real(file), flags); }
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return RealMethods(file)->xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) { return RealMethods(file)->xLock(Real(file), level); }
int Unlock(sqlite3_file* file, int level) { return RealMethods(file)->xUnlock(Real(file), level); }
int CheckReservedLock(sqlite3_file* file, int* reserved) {
    return RealMethods(file)->xCheckReservedLock(Real(file), reserved);
}

int FileControl(sqlite3_file* file, int op, void* argument) {
    GuardedFile* guarded = Guarded(file);
    if (op != SQLITE_FCNTL_MMAP_SIZE) return RealMethods(file)->xFileControl(Real(file), op, argument);
    // Without a slot for its region the file is never mapped.
    if (guarded->slot == store::kNoSlot && argument != nullptr) *static_cast<sqlite3_int64*>(argument) = 0;
    const int rc = RealMethods(file)->xFileControl(Real(file), op, argument);
    FindMapping(guarded);
    return rc;
}

int SectorSize(sqlite3_file* file) { return RealMethods(file)->xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) {
    return RealMethods(file)->xDeviceCharacteristics(Real(file));
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    GuardedFile* guarded = Guarded(file);
    if (!guarded->shm_checked && guarded->database_name != nullptr) {
        const std::string database = guarded->database_name;
        const int rc = PrepareSideFile(database + "-shm", database, /*create=*/true);
        if (rc != SQLITE_OK) return rc;
        guarded->shm_checked = true;
    }
    return RealMethods(file)->xShmMap(Real(file), region, size, extend, memory);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return RealMethods(file)->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { RealMethods(file)->xShmBarrier(Real(file)); }
int ShmUnmap(sqlite3_file* file, int delete_flag) {
    Guarded(file)->shm_checked = false;
    return RealMethods(file)->xShmUnmap(Real(file), delete_flag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page) {
    GuardedFile* guarded = Guarded(file);
    const int rc = RealMethods(file)->xFetch(Real(file), offset, amount, page);
    if (rc != SQLITE_OK || *page == nullptr) return rc;
    if (guarded->slot == store::kNoSlot) {
        // Unguarded pages are read the slow way.
        RealMethods(file)->xUnfetch(Real(file), offset, *page);
        *page = nullptr;
        return SQLITE_OK;
    }
    NoteFetched(guarded, *page, offset, amount);
    return SQLITE_OK;
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    const int rc = RealMethods(file)->xUnfetch(Real(file), offset, page);
    // Without a page SQLite gives up the whole mapping.
    if (page == nullptr) Forget(Guarded(file));
    return rc;
}

const sqlite3_io_methods kGuardedMethods = {
    3,     Close,      Read,       Write,     Truncate, Sync,        FileSize,
    Lock,  Unlock,     CheckReservedLock,     FileControl,           SectorSize,
    DeviceCharacteristics,         ShmMap,    ShmLock,  ShmBarrier,  ShmUnmap,
    Fetch, Unfetch,
};

// The journal this thread opened last: a super-journal is looked for
// because a journal named it.
thread_local std::string t_journal;

void RefuseForeignSuperJournal(const std::string& super_journal) {
    NoteSideFileRefusal({t_journal.empty() ? super_journal : t_journal,
                         "以[" + super_journal + "]为它的主日志文件，而那不是题库自己的文件"});
}

// The side file an open is for, and the database it belongs to: a journal
// or WAL by its name, a super-journal (or a journal it lists) only as a
// file of a database open here.
std::optional<std::string> DatabaseOfSideFile(const char* name, int flags) {
    if ((flags & SQLITE_OPEN_SUPER_JOURNAL) == 0) return std::string(sqlite3_filename_database(name));
    return OpenDatabaseOwning(name);
}

// A journal that SQLite is about to play back names its super-journal,
// which SQLite deletes afterwards: only one beside the bank and named
// after it.
int CheckSuperJournalNamed(const std::string& journal, const std::string& database) {
    const std::optional<std::string> super_journal =
        SuperJournalNamedBy(journal, static_cast<size_t>(g_posix->mxPathname));
    if (!super_journal || super_journal->empty() || IsSuperJournalOf(*super_journal, database)) {
        return SQLITE_OK;
    }
    RefuseForeignSuperJournal(*super_journal);
    return SQLITE_CANTOPEN;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    file->pMethods = nullptr;
    constexpr int kSideFiles = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;
    if (name != nullptr && (flags & kSideFiles) != 0) {
        if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0) t_journal = name;
        const std::optional<std::string> database = DatabaseOfSideFile(name, flags);
        if (!database) {
            RefuseForeignSuperJournal(name);
            return SQLITE_CANTOPEN;
        }
        // An exclusive open (a new super-journal) makes its file new itself,
        // never through a link.
        if ((flags & SQLITE_OPEN_EXCLUSIVE) == 0) {
            const bool create = (flags & SQLITE_OPEN_CREATE) != 0;
            int rc = PrepareSideFile(name, *database, create);
            if (rc == SQLITE_OK && !create && (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0) {
                rc = CheckSuperJournalNamed(name, *database);
            }
            if (rc != SQLITE_OK) return rc;
        }
    }
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0) return g_posix->xOpen(g_posix, name, file, flags, out_flags);

    auto* guarded = new (file) GuardedFile{};
    guarded->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kFileHeader);
    guarded->real->pMethods = nullptr;
    const int rc = g_posix->xOpen(g_posix, name, guarded->real, flags, out_flags);
    if (rc != SQLITE_OK) {
        file->pMethods = nullptr;
        return rc;
    }
    guarded->database_name = name;
    NoteDatabaseOpened(name);
    guarded->slot = store::ClaimMappedRegionSlot();
    file->pMethods = &kGuardedMethods;
    return SQLITE_OK;
}

}  // namespace

bool InstallGuardedBankVfs() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        sqlite3_initialize();
        g_posix = sqlite3_vfs_find("unix");
        if (g_posix == nullptr || g_posix->iVersion < 3) return;
        store::GuardMappedRegions();
        // SQLite's own methods, which take the VFS only for its settings,
        // with our open in front.
        g_guarded = *g_posix;
        g_guarded.pNext = nullptr;
        g_guarded.zName = kVfsName;
        g_guarded.szOsFile = kFileHeader + g_posix->szOsFile;
        g_guarded.xOpen = Open;
        g_guarded.xAccess = Access;
        g_guarded.xDelete = Delete;
        installed = sqlite3_vfs_register(&g_guarded, /*makeDflt=*/1) == SQLITE_OK;
    });
    return installed;
}

bool MappedReadFailed(sqlite3* db) {
    if (store::MappedRegionFaults() == 0 || db == nullptr) return false;
    for (int i = 0;; ++i) {
        const char* schema = sqlite3_db_name(db, i);
        if (schema == nullptr) return false;
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
            file != nullptr && file->pMethods == &kGuardedMethods &&
            store::MappedRegionFaulted(Guarded(file)->slot)) {
            return true;
        }
    }
}

}  // namespace qbforge
