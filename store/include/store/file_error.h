#pragma once
// What went wrong in one file operation, as the operating-system causes that
// the database result codes are made from (MapFileError in database_error.h).

namespace store {

enum class FileError : int {
    kNone = 0,
    kGeneric = 1,
    kFileNotFound = 2,
    kBadPath = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidFile = 6,
    kRemoveCurrentDir = 7,
    kDirectoryFull = 8,
    kBadSeek = 9,
    kHardwareIo = 10,
    kSharingViolation = 11,
    kLockViolation = 12,
    kDiskFull = 13,
    kEndOfFile = 14,
    // A file or link of the name is there; only creating a file new, or a
    // rename that must not replace anything, meets it.
    kFileExists = 80,
    // The file system cannot lock byte ranges; lockers treat this as success.
    kLockingNotSupported = 100,
};

inline bool IsViolation(FileError e) {
    return e == FileError::kSharingViolation || e == FileError::kLockViolation;
}

}  // namespace store
