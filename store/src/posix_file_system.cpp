// The POSIX file system behind the engine's file seam: open-file-description
// locks for byte ranges and for the emulated sharing modes.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/file_seam.h"
#include "store/link_guard.h"

namespace store {
namespace {

// Sharing markers lie far behind any exam-library byte (files stay below
// 2 GiB, whole-file locks end at 0x7FFFFFFE), so they never meet a data lock.
constexpr off_t kMarkerBase = off_t(1) << 32;
constexpr off_t kMarkReading = kMarkerBase + 0;
constexpr off_t kMarkWriting = kMarkerBase + 1;
constexpr off_t kMarkDenyingRead = kMarkerBase + 2;
constexpr off_t kMarkDenyingWrite = kMarkerBase + 3;

FileError FromErrno(int e) {
    switch (e) {
        case 0: return FileError::kNone;
        case ENOENT: return FileError::kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return FileError::kBadPath;
        case EMFILE:
        case ENFILE: return FileError::kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY: return FileError::kAccessDenied;
        case EBADF: return FileError::kInvalidFile;
        case ESPIPE:
        case EOVERFLOW: return FileError::kBadSeek;
        case EIO: return FileError::kHardwareIo;
        case EEXIST: return FileError::kFileExists;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return FileError::kDiskFull;
        default: return FileError::kGeneric;
    }
}

FileError FromLockErrno(int e) {
    switch (e) {
        case EAGAIN:
        case EACCES: return FileError::kLockViolation;
        case ENOLCK:
        case EOPNOTSUPP:
        case EINVAL: return FileError::kLockingNotSupported;
        default: return FromErrno(e);
    }
}

FileError SetLock(int fd, short type, off_t offset, off_t length) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return FromLockErrno(errno);
    }
    return FileError::kNone;
}

// True when another open holds a lock on the byte.
bool OthersHold(int fd, off_t offset) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// Takes this open's markers, then looks for the markers of other opens that
// it conflicts with. Markers first, check second: of two racing opens at
// least one sees the other, so they cannot both pass.
FileError ClaimSharing(int fd, FileAccess access, ShareMode share) {
    const bool writes = access == FileAccess::kReadWrite;
    const bool denies_read = share == ShareMode::kDenyRead || share == ShareMode::kExclusive;
    const bool denies_write = share == ShareMode::kDenyWrite || share == ShareMode::kExclusive;
    FileError e = SetLock(fd, F_RDLCK, kMarkReading, 1);
    if (e == FileError::kLockingNotSupported) return FileError::kNone;
    if (e != FileError::kNone) return e;
    if (writes && (e = SetLock(fd, F_RDLCK, kMarkWriting, 1)) != FileError::kNone) return e;
    if (denies_read && (e = SetLock(fd, F_RDLCK, kMarkDenyingRead, 1)) != FileError::kNone) return e;
    if (denies_write && (e = SetLock(fd, F_RDLCK, kMarkDenyingWrite, 1)) != FileError::kNone) return e;

    const bool conflict = OthersHold(fd, kMarkDenyingRead) ||
                          (writes && OthersHold(fd, kMarkDenyingWrite)) ||
                          (denies_read && OthersHold(fd, kMarkReading)) ||
                          (denies_write && OthersHold(fd, kMarkWriting));
    return conflict ? FileError::kSharingViolation : FileError::kNone;
}

// A file opened for reading is still opened for writing underneath when
// that is allowed: an exclusive byte-range lock needs it. Writes through a
// reading file are refused here; a file that cannot be opened for writing
// at all locks with shared locks, which keep writers out but not readers.
//
// Every read and write is a call, the headers' too. A shared map of the
// first page would save the calls for the headers, but once another program
// cuts the file inside that page, the map reads zeros as a full read and
// takes writes that vanish; asking the length first costs the call it saves.
class PosixFile : public File {
public:
    PosixFile(int fd, bool writable, bool exclusive_locks)
        : fd_(fd),
          writable_(writable),
          lock_type_(exclusive_locks ? F_WRLCK : F_RDLCK) {}
    ~PosixFile() override { ::close(fd_); }

    FileError ReadAt(int64_t offset, void* buffer, size_t n, size_t* read) override {
        *read = 0;
        if (offset < 0) return FileError::kBadSeek;
        auto* out = static_cast<uint8_t*>(buffer);
        while (*read < n) {
            ssize_t got = ::pread(fd_, out + *read, n - *read, offset + off_t(*read));
            if (got < 0) {
                if (errno == EINTR) continue;
                return FromErrno(errno);
            }
            if (got == 0) break;
            *read += size_t(got);
        }
        return FileError::kNone;
    }

    FileError WriteAt(int64_t offset, const void* data, size_t n) override {
        if (!writable_) return FileError::kAccessDenied;
        if (offset < 0) return FileError::kBadSeek;
        const auto* in = static_cast<const uint8_t*>(data);
        size_t done = 0;
        while (done < n) {
            ssize_t put = ::pwrite(fd_, in + done, n - done, offset + off_t(done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return FromErrno(errno);
            }
            if (put == 0) return FileError::kDiskFull;
            done += size_t(put);
        }
        return FileError::kNone;
    }

    FileError Length(int64_t* length) override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return FromErrno(errno);
        *length = st.st_size;
        return FileError::kNone;
    }

    FileError SetLength(int64_t length) override {
        if (!writable_) return FileError::kAccessDenied;
        if (length < 0) return FileError::kBadSeek;
        while (::ftruncate(fd_, length) != 0) {
            if (errno != EINTR) return FromErrno(errno);
        }
        return FileError::kNone;
    }

    FileError Lock(int64_t offset, int64_t length) override {
        return SetLock(fd_, short(lock_type_), offset, length);
    }
    FileError Unlock(int64_t offset, int64_t length) override {
        return SetLock(fd_, F_UNLCK, offset, length);
    }
    FileError Sync() override { return ::fsync(fd_) == 0 ? FileError::kNone : FromErrno(errno); }
    FileError Identify(FileId* id) override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return FromErrno(errno);
        *id = FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)};
        return FileError::kNone;
    }

private:
    int fd_;
    bool writable_;
    int lock_type_;
};

int OpenRetryingInterrupts(const std::string& path, int flags) {
    int fd;
    while ((fd = ::open(path.c_str(), flags, 0666)) < 0 && errno == EINTR) {
    }
    return fd;
}

class PosixFileSystem : public FileSystem {
public:
    FileError Open(const std::string& path, FileAccess access, ShareMode share,
                   OpenDisposition disposition, std::unique_ptr<File>* file) override {
        file->reset();
        if (path.empty()) return FileError::kFileNotFound;
        const bool writable = access == FileAccess::kReadWrite;
        const bool create_new = disposition == OpenDisposition::kCreateNew;
        int flags = O_CLOEXEC | O_RDWR;
        // A file that may be written is reached through no link of another
        // user (link_guard.h); the file found is then opened without
        // following a link put at its name meanwhile, which another user
        // may swap in and out of a shared folder at any moment.
        std::string reached = path;
        const bool guarded = writable || disposition != OpenDisposition::kOpenExisting;
        if (guarded && !create_new) {
            const WriteTarget target = ResolveWriteTarget(path);
            if (!target.allowed()) {
                NoteLinkRefusal(target.refusal);
                return FileError::kAccessDenied;
            }
            reached = target.path;
        }
        if (guarded) flags |= O_NOFOLLOW;
        if (disposition == OpenDisposition::kCreateAlways) flags |= O_CREAT;
        if (create_new) flags |= O_CREAT | O_EXCL;
        int fd = OpenRetryingInterrupts(reached, flags);
        // A link that took the file's place after the check.
        if (fd < 0 && guarded && errno == ELOOP) {
            NoteLinkRefusal(SwappedNameRefusal(path));
            return FileError::kAccessDenied;
        }
        bool exclusive_locks = true;
        if (fd < 0 && !writable && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            fd = OpenRetryingInterrupts(reached, flags & ~O_RDWR);
            exclusive_locks = false;
        }
        if (fd < 0) return FromErrno(errno);
        auto opened = std::make_unique<PosixFile>(fd, writable, exclusive_locks);
        // A file made here and not handed out is not left behind.
        const auto made_in_vain = [&](FileError e) {
            if (create_new) {
                opened.reset();
                ::unlink(path.c_str());
            }
            return e;
        };
        struct stat st;
        if (::fstat(fd, &st) != 0) return made_in_vain(FromErrno(errno));
        // A pipe or device at a library's name is nothing to write.
        if (S_ISDIR(st.st_mode) || (guarded && !S_ISREG(st.st_mode))) {
            return made_in_vain(FileError::kAccessDenied);
        }
        if (FileError e = ClaimSharing(fd, access, share); e != FileError::kNone) return made_in_vain(e);
        // Replace the contents only once no other open is in the way.
        if (disposition == OpenDisposition::kCreateAlways) {
            if (FileError e = opened->SetLength(0); e != FileError::kNone) return e;
        }
        *file = std::move(opened);
        return FileError::kNone;
    }

    FileError Remove(const std::string& path) override {
        return ::unlink(path.c_str()) == 0 ? FileError::kNone : FromErrno(errno);
    }

    FileError Rename(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0 ? FileError::kNone : FromErrno(errno);
    }

    FileError RenameNoReplace(const std::string& from, const std::string& to) override {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return FileError::kNone;
        }
        if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno);
        // A file system without that rename: a second name that link()
        // refuses to put over anything, then the first name goes.
        if (::link(from.c_str(), to.c_str()) != 0) return FromErrno(errno);
        if (::unlink(from.c_str()) != 0) {
            const int error = errno;
            ::unlink(to.c_str());
            return FromErrno(error);
        }
        return FileError::kNone;
    }

    void CopyPermissions(const std::string& from, const std::string& to) override {
        struct stat st;
        if (::stat(from.c_str(), &st) != 0) return;
        // The new file is opened, not named: chmod would follow a link that
        // another user put at its name, and open the user's own files to all.
        const int fd = OpenRetryingInterrupts(to, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        struct stat made;
        if (::fstat(fd, &made) == 0 && S_ISREG(made.st_mode)) ::fchmod(fd, st.st_mode & 07777);
        ::close(fd);
    }
};

}  // namespace

FileError FileSystem::Adopt(int fd, FileAccess access, const std::string& /*path*/,
                           std::unique_ptr<File>* file) {
    *file = std::make_unique<PosixFile>(fd, access == FileAccess::kReadWrite, true);
    return FileError::kNone;
}

FileError FileSystem::Exchange(const std::string& a, const std::string& b) {
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
        return FileError::kNone;
    }
    return errno == EINVAL || errno == ENOSYS ? FileError::kAccessDenied : FromErrno(errno);
}

ShareMode ShareModeFromNumber(int32_t n) {
    switch (n) {
        case 0: return ShareMode::kDenyNone;
        case 1: return ShareMode::kDenyRead;
        case 2: return ShareMode::kDenyWrite;
        default: return ShareMode::kExclusive;
    }
}

FileSystem& DefaultFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

}  // namespace store
