#pragma once
// Opening and locking with the retry policy that several processes sharing
// a database rely on. LockRetryTime is process-wide: after a sharing or lock
// violation another try is made while the time since the first try is at
// most this many milliseconds (0: no retry, as in both programs; -1: retry
// for ever), sleeping 20 + (tick mod 20) ms between tries.

#include <cstdint>
#include <memory>
#include <string>

#include "store/file_seam.h"

namespace store {

int32_t LockRetryTime();
void SetLockRetryTime(int32_t milliseconds);

// Monotonic milliseconds.
int64_t TickCount();

// The whole-file lock range: offset 0, length 0x7FFFFFFF.
inline constexpr int64_t kWholeFileLength = 0x7FFFFFFF;

// Opens with retries on sharing and lock violations; any other failure, or
// the end of the retry time, gives MapFileError of the cause.
int32_t OpenFileWithRetry(FileSystem& fs, const std::string& path, FileAccess access,
                          ShareMode share, OpenDisposition disposition,
                          std::unique_ptr<File>* file);

// Locks or unlocks one byte at offset, or the whole file for offset -1.
// Locking retries on violations; a file system without locking counts as
// success; a violation that outlasts the retries gives its file code (-13),
// another file error its MapFileError code and an unexplained failure -28
// (lock) or -29 (unlock).
int32_t LockFileRange(File& file, int64_t offset, bool lock);

// The result code of a lock (or unlock) attempt: 0 for success and for a
// file system without locking, -28 (-29) for an unexplained failure, else
// MapFileError.
int32_t LockResultCode(FileError e, bool lock);

// Locks [offset, offset + length) with the same retries; a file system
// without locking counts as success. Returns the raw cause.
FileError LockRangeWithRetry(File& file, int64_t offset, int64_t length);

}  // namespace store
