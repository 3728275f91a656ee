#include "core/results_log_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <thread>

#include "store/file_locking.h"

namespace examdesk {
namespace {

// A writer that finds the log replaced tries again at once: every
// replacement is another writer's finished turn, so this ends; the bound
// only keeps a broken file system from holding the exam.
constexpr int kReplacementsTolerated = 10000;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// For writing where the user may, else for reading: the lock needs only that.
// O_NONBLOCK: a FIFO planted under the name must not hang the exam.
int OpenForLock(const std::string& path, bool* writable) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd;
    while ((fd = ::open(path.c_str(), O_RDWR | kFlags)) < 0 && errno == EINTR) {
    }
    *writable = fd >= 0;
    if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
    while ((fd = ::open(path.c_str(), O_RDONLY | kFlags)) < 0 && errno == EINTR) {
    }
    return fd;
}

}  // namespace

ResultsLogLock::~ResultsLogLock() { Release(); }

void ResultsLogLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the last descriptor
    fd_ = -1;
}

ResultsLogLock::Outcome ResultsLogLock::Take(const std::string& path, int wait_ms,
                                             const Pause& pause) {
    Release();
    error_ = 0;
    waited_ = false;
    const int64_t deadline = store::TickCount() + wait_ms;
    for (int replaced = 0; replaced < kReplacementsTolerated;) {
        bool writable = false;
        const int fd = OpenForLock(path, &writable);
        if (fd < 0) {
            if (errno == ENOENT) return Outcome::kMissing;
            error_ = errno == ELOOP ? 0 : errno;  // a link put there since the caller looked
            return Outcome::kFailed;
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            error_ = S_ISREG(held.st_mode) ? errno : 0;
            ::close(fd);
            return Outcome::kFailed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EINVAL &&
            errno != EOPNOTSUPP) {
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK && error != EINTR) {
                error_ = error;
                return Outcome::kFailed;
            }
            const int64_t now = store::TickCount();
            if (now >= deadline) return Outcome::kBusy;
            // As the engine waits for its locks: 20 to 39 ms, so that waiting
            // writers do not all try again in the same instant.
            const int ms = int(std::min<int64_t>(20 + now % 20, deadline - now));
            waited_ = true;
            if (!pause) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            } else if (!pause(ms)) {
                return Outcome::kBusy;
            }
            continue;
        }
        struct stat named {};
        if (::lstat(path.c_str(), &named) == 0 && SameFile(named, held)) {
            fd_ = fd;
            writable_ = writable;
            status_ = held;
            return Outcome::kLocked;
        }
        // Replaced while this writer waited: the lock belongs on the new file.
        ::close(fd);
        ++replaced;
    }
    return Outcome::kBusy;
}

}  // namespace examdesk
