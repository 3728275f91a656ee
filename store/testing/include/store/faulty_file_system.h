#pragma once
// A FileSystem for tests that passes everything to another one and makes
// chosen operations fail on cue: after N more successes, once or for good,
// optionally only for files whose path ends in a given text. Proves that
// write and read failures reach the caller and leave the files whole.

#include <map>
#include <memory>
#include <string>

#include "store/file_seam.h"

namespace store {

class FaultyFileSystem : public FileSystem {
public:
    // kOpenForWriting: opens that ask for writing, besides kOpen; failing it
    // with kAccessDenied makes a file that may be read but not written.
    enum class Op { kOpen, kOpenForWriting, kRead, kWrite, kSetLength, kLock, kSync, kRename, kRemove };

    explicit FaultyFileSystem(FileSystem& base = DefaultFileSystem()) : base_(base) {}

    // Op fails with error after `successes` more successful calls (on paths
    // ending in path_suffix, or all when empty); persistent: every later
    // call fails too.
    void FailAfter(Op op, int successes, FileError error = FileError::kHardwareIo,
                   bool persistent = true, std::string path_suffix = {});
    // Reads return at most `bytes` bytes (a torn file), until Heal.
    void ShortReads(size_t bytes) { short_read_ = bytes; }
    // A full disk: a write that would carry a file past `bytes` writes what
    // fits below it and fails with kDiskFull, as a real one does part-way.
    // Until Heal; negative for no limit.
    void LimitFileSize(int64_t bytes) { size_limit_ = bytes; }
    void Heal();
    // The process ends (_exit with kEndedExitCode) at the start of the
    // call'th operation from now (0: the next), as a program killed there
    // would: for tests in a child process. Negative: never.
    static constexpr int kEndedExitCode = 86;
    void EndProcessAtCall(int call) { end_at_call_ = call; }
    // Calls of op seen so far (failed ones included).
    int Calls(Op op) const;

    FileError Open(const std::string& path, FileAccess access, ShareMode share,
                   OpenDisposition disposition, std::unique_ptr<File>* file) override;
    FileError Remove(const std::string& path) override;
    FileError Rename(const std::string& from, const std::string& to) override;
    // Fails on cue as kRename does.
    FileError RenameNoReplace(const std::string& from, const std::string& to) override;
    void CopyPermissions(const std::string& from, const std::string& to) override;
    // Counts as an open of `path` (kOpen, kOpenForWriting) and fails on cue
    // as one does; the file then fails on cue too.
    FileError Adopt(int fd, FileAccess access, const std::string& path,
                    std::unique_ptr<File>* file) override;
    // Fails on cue as kRename does.
    FileError Exchange(const std::string& a, const std::string& b) override;

    // Decides one call: kNone to pass it on.
    FileError Check(Op op, const std::string& path);
    size_t short_read() const { return short_read_; }
    int64_t size_limit() const { return size_limit_; }

private:
    struct Fault {
        int successes_left = 0;
        FileError error = FileError::kNone;
        bool persistent = true;
        std::string path_suffix;
    };

    FileSystem& base_;
    std::map<Op, Fault> faults_;
    std::map<Op, int> calls_;
    size_t short_read_ = 0;
    int64_t size_limit_ = -1;
    int end_at_call_ = -1;
};

}  // namespace store
