#include "store/file_locking.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "store/database_error.h"

namespace store {
namespace {

std::atomic<int32_t> g_lock_retry_time{0};

// Runs attempt until it succeeds, fails with something other than a
// violation, or the retry time since the first try is used up.
template <typename Attempt>
FileError WithRetry(Attempt attempt) {
    FileError e = attempt();
    // With a retry time of 0 the first failure is the answer: no wait, no
    // second try.
    if (!IsViolation(e) || LockRetryTime() == 0) return e;
    // The clock is read only once a try has failed: most tries succeed, and
    // the microseconds of the first try do not matter to the retry time.
    const int64_t first_try = TickCount();
    for (;;) {
        const int32_t limit = LockRetryTime();
        if (limit >= 0 && TickCount() - first_try > limit) return e;
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + TickCount() % 20));
        e = attempt();
        if (!IsViolation(e)) return e;
    }
}

}  // namespace

int32_t LockRetryTime() { return g_lock_retry_time.load(); }
void SetLockRetryTime(int32_t milliseconds) { g_lock_retry_time.store(milliseconds); }

int64_t TickCount() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int32_t OpenFileWithRetry(FileSystem& fs, const std::string& path, FileAccess access,
                          ShareMode share, OpenDisposition disposition,
                          std::unique_ptr<File>* file) {
    FileError e = WithRetry([&] { return fs.Open(path, access, share, disposition, file); });
    return MapFileError(e);
}

FileError LockRangeWithRetry(File& file, int64_t offset, int64_t length) {
    FileError e = WithRetry([&] { return file.Lock(offset, length); });
    return e == FileError::kLockingNotSupported ? FileError::kNone : e;
}

int32_t LockFileRange(File& file, int64_t offset, bool lock) {
    const int64_t start = offset == -1 ? 0 : offset;
    const int64_t length = offset == -1 ? kWholeFileLength : 1;
    FileError e = lock ? LockRangeWithRetry(file, start, length) : file.Unlock(start, length);
    return LockResultCode(e, lock);
}

int32_t LockResultCode(FileError e, bool lock) {
    if (e == FileError::kNone || e == FileError::kLockingNotSupported) return dberr::kOk;
    if (e == FileError::kGeneric) return lock ? dberr::kLockFailed : dberr::kUnlockFailed;
    return MapFileError(e);
}

}  // namespace store
