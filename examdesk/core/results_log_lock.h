#pragma once
// The lock that makes a whole class's writes to one results log take turns.
//
// The lock is an exclusive flock on the log file itself, taken for the whole
// read-modify-write. The log may be replaced by a rename, and a lock on a
// file no longer at the name protects nothing; so once the lock is had the
// name is looked up again, and a lock on a replaced file is dropped and taken
// anew on the file now there. Whoever replaces the log holds the lock on the
// file at the name, so holding the lock on the file still at the name
// excludes every other writer, whether it replaces the log or writes it in
// place. Anyone who may read the log can take its lock: no lock file is
// needed that every user of a shared folder would have to be able to create
// or open.

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace examdesk {

class ResultsLogLock {
public:
    enum class Outcome {
        kLocked,   // held on the regular file now at the name
        kMissing,  // no file of the name: nothing to lock, nothing held
        kBusy,     // another writer held it for the whole wait
        kFailed,   // the name cannot be opened or is no regular file; see error()
    };

    ResultsLogLock() = default;
    ~ResultsLogLock();
    ResultsLogLock(const ResultsLogLock&) = delete;
    ResultsLogLock& operator=(const ResultsLogLock&) = delete;

    // Waits `ms` milliseconds while another writer holds the lock; false
    // ends the wait at once (kBusy), as when the program is closing.
    using Pause = std::function<bool(int ms)>;

    // Takes the lock of the file at `path`, trying for up to wait_ms
    // milliseconds while another writer holds it, pausing between tries with
    // `pause` (a plain sleep when empty). A symbolic link at `path` is never
    // followed (the caller resolves links first). A file system without
    // locks counts as locked.
    Outcome Take(const std::string& path, int wait_ms, const Pause& pause = {});
    void Release();

    // The errno of a kFailed outcome; 0 when the name is no regular file.
    int error() const { return error_; }
    // The open holding the lock, for reading and, when writable(), writing
    // the log: valid while locked.
    int fd() const { return fd_; }
    // The user may not write the log (it was opened for reading only).
    bool writable() const { return writable_; }
    // Of the locked file, as found when the lock was had.
    const struct stat& status() const { return status_; }
    bool has_other_names() const { return status_.st_nlink > 1; }
    // Whether a pause was needed before the lock was had (or given up).
    bool waited() const { return waited_; }

private:
    int fd_ = -1;
    int error_ = 0;
    bool writable_ = false;
    bool waited_ = false;
    struct stat status_ {};
};

}  // namespace examdesk
