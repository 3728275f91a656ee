#pragma once
// The file operations the exam-library engine needs, behind an interface so
// that tests can make any of them fail (faulty_file_system.h). The default
// implementation is POSIX:
//
// - Byte-range locks are open-file-description locks: two opens of one file
//   conflict even inside one process, as the engine's locks expect. A file
//   system without locking reports kLockingNotSupported.
// - Sharing modes are kept by every open as read locks on marker bytes far
//   behind any data (at 4 GiB): what it accesses and what it denies. An open
//   that meets a conflicting marker of another open fails with
//   kSharingViolation.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "store/file_error.h"

namespace store {

enum class FileAccess { kRead, kReadWrite };

// Which file an open file is, whatever name reached it.
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

enum class ShareMode : int32_t {
    kDenyNone = 0,
    kDenyRead = 1,
    kDenyWrite = 2,
    kExclusive = 3,
};

// The engine's sharing number: 0 deny none, 1 deny read, 2 deny write, any
// other value exclusive.
ShareMode ShareModeFromNumber(int32_t n);

// Every open that may write a file reaches it through symbolic links only
// of this user or root (link_guard.h), and opens the file found without
// following a link put at its name meanwhile: either gives kAccessDenied
// and nothing changes.
enum class OpenDisposition {
    kOpenExisting,
    // Create, or replace the contents of an existing file.
    kCreateAlways,
    // Create here or fail with kFileExists: a file or symbolic link of the
    // name is never opened, so nothing is written through a planted link.
    kCreateNew,
};

class File {
public:
    virtual ~File() = default;

    // Reads up to n bytes at offset; *read tells how many arrived (fewer at
    // the end of the file).
    virtual FileError ReadAt(int64_t offset, void* buffer, size_t n, size_t* read) = 0;
    // Writes all n bytes at offset (the file grows when needed).
    virtual FileError WriteAt(int64_t offset, const void* data, size_t n) = 0;
    virtual FileError Length(int64_t* length) = 0;
    virtual FileError SetLength(int64_t length) = 0;
    // Exclusive lock of [offset, offset + length); fails at once with
    // kLockViolation when another open holds an overlapping lock.
    virtual FileError Lock(int64_t offset, int64_t length) = 0;
    virtual FileError Unlock(int64_t offset, int64_t length) = 0;
    virtual FileError Sync() = 0;
    // The file this open reached.
    virtual FileError Identify(FileId* id) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual FileError Open(const std::string& path, FileAccess access, ShareMode share,
                           OpenDisposition disposition, std::unique_ptr<File>* file) = 0;
    virtual FileError Remove(const std::string& path) = 0;
    // Replaces `to` when it exists.
    virtual FileError Rename(const std::string& from, const std::string& to) = 0;
    // Renames only while `to` does not exist (as a file, folder or link):
    // else kFileExists and nothing changes.
    virtual FileError RenameNoReplace(const std::string& from, const std::string& to) = 0;
    // Gives `to` the permission bits of `from`; best effort, and never
    // through a link at `to`.
    virtual void CopyPermissions(const std::string& from, const std::string& to) = 0;

    // Takes `fd`, a file the caller opened and checked itself (reached
    // without following a link, say), and reads and writes it as a File of
    // this file system: the checked open is the one written. `path` names
    // it for errors and tests; it is not opened again. The descriptor is
    // closed when the File goes, or here when this fails.
    virtual FileError Adopt(int fd, FileAccess access, const std::string& path,
                            std::unique_ptr<File>* file);
    // Swaps what the two names hold, in one step: both must exist. A file
    // system that cannot swap names answers kAccessDenied, as a folder that
    // refuses the change does.
    virtual FileError Exchange(const std::string& a, const std::string& b);
};

// The process's POSIX file system.
FileSystem& DefaultFileSystem();

}  // namespace store
