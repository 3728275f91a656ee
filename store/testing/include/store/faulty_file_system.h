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
    void Heal();
    // Calls of op seen so far (failed ones included).
    int Calls(Op op) const;

    FileError Open(const std::string& path, FileAccess access, ShareMode share,
                   OpenDisposition disposition, std::unique_ptr<File>* file) override;
    FileError Remove(const std::string& path) override;
    FileError Rename(const std::string& from, const std::string& to) override;
    // Fails on cue as kRename does.
    FileError RenameNoReplace(const std::string& from, const std::string& to) override;
    void CopyPermissions(const std::string& from, const std::string& to) override;

    // Decides one call: kNone to pass it on.
    FileError Check(Op op, const std::string& path);
    size_t short_read() const { return short_read_; }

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
};

}  // namespace store
