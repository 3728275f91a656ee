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

#include <sys/types.h>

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

    // Takes the lock of the file at `path`, trying for up to wait_ms
    // milliseconds while another writer holds it. A symbolic link at `path`
    // is never followed (the caller resolves links first). A file system
    // without locks counts as locked.
    Outcome Take(const std::string& path, int wait_ms);
    void Release();

    // The errno of a kFailed outcome; 0 when the name is no regular file.
    int error() const { return error_; }
    // Of the locked file.
    uid_t owner() const { return owner_; }
    gid_t group() const { return group_; }
    bool has_other_names() const { return other_names_; }

private:
    int fd_ = -1;
    int error_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    bool other_names_ = false;
};

}  // namespace examdesk
