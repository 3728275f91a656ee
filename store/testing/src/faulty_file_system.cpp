/*
 * Wraps another file system so tests can make chosen operations fail, cut reads short, cap file
 * sizes or end the process at a set call. Every checked call, on the system or on a file it
 * opened, goes through Check, which counts calls per Op, may exit the process and consults the
 * single Fault armed for that Op. Opened files come back as FaultyFile objects that hold a
 * reference to the system, so faults armed after opening still reach them and the system must
 * outlive them.
 */
#include "store/faulty_file_system.h"

#include <unistd.h>

#include <algorithm>

namespace store {
namespace {

// Forwards each call to the wrapped file after a Check for its Op; Length, Unlock and Identify are
// never checked, so they cannot be made to fail.
class FaultyFile : public File {
public:
    FaultyFile(FaultyFileSystem& fs, std::unique_ptr<File> base, std::string path)
        : fs_(fs), base_(std::move(base)), path_(std::move(path)) {}

    FileError ReadAt(int64_t offset, void* buffer, size_t n, size_t* read) override {
        *read = 0;
        if (FileError e = fs_.Check(FaultyFileSystem::Op::kRead, path_); e != FileError::kNone) return e;
        // A positive short_read caps every read: 4096 bytes asked with short_read 100 reads at
        // most 100.
        if (fs_.short_read() > 0) n = std::min(n, fs_.short_read());
        return base_->ReadAt(offset, buffer, n, read);
    }
    FileError WriteAt(int64_t offset, const void* data, size_t n) override {
        if (FileError e = fs_.Check(FaultyFileSystem::Op::kWrite, path_); e != FileError::kNone) return e;
        const int64_t limit = fs_.size_limit();
        // A negative limit means no cap. A write that crosses the limit writes only the part below
        // it and still reports disk full: limit 1000, offset 900, n 200 writes 100 bytes and
        // returns kDiskFull; one starting at or past the limit writes nothing.
        if (limit >= 0 && offset + static_cast<int64_t>(n) > limit) {
            if (offset < limit) {
                if (FileError e = base_->WriteAt(offset, data, size_t(limit - offset)); e != FileError::kNone) {
                    return e;
                }
            }
            return FileError::kDiskFull;
        }
        return base_->WriteAt(offset, data, n);
    }
    FileError Length(int64_t* length) override { return base_->Length(length); }
    FileError SetLength(int64_t length) override {
        if (FileError e = fs_.Check(FaultyFileSystem::Op::kSetLength, path_); e != FileError::kNone) return e;
        return base_->SetLength(length);
    }
    FileError Lock(int64_t offset, int64_t length) override {
        if (FileError e = fs_.Check(FaultyFileSystem::Op::kLock, path_); e != FileError::kNone) return e;
        return base_->Lock(offset, length);
    }
    FileError Unlock(int64_t offset, int64_t length) override { return base_->Unlock(offset, length); }
    FileError Sync() override {
        if (FileError e = fs_.Check(FaultyFileSystem::Op::kSync, path_); e != FileError::kNone) return e;
        return base_->Sync();
    }
    FileError Identify(FileId* id) override { return base_->Identify(id); }

private:
    FaultyFileSystem& fs_;
    std::unique_ptr<File> base_;
    std::string path_;
};

// An empty suffix matches every path, so a fault armed without one applies to all paths.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Replaces any fault already armed for op: the next `successes` matching calls pass, then matching
// calls return error once, or every time when persistent.
void FaultyFileSystem::FailAfter(Op op, int successes, FileError error, bool persistent,
                                 std::string path_suffix) {
    faults_[op] = Fault{successes, error, persistent, std::move(path_suffix)};
}

// Disarms every fault and cap but keeps the call counts.
void FaultyFileSystem::Heal() {
    faults_.clear();
    short_read_ = 0;
    size_limit_ = -1;
    end_at_call_ = -1;
}

int FaultyFileSystem::Calls(Op op) const {
    auto it = calls_.find(op);
    return it == calls_.end() ? 0 : it->second;
}

FileError FaultyFileSystem::Check(Op op, const std::string& path) {
    // With end_at_call_ at n >= 0, the (n+1)th checked call exits before being counted, like a
    // crash at that point: 2 lets two calls through and ends on the third. _exit skips destructors
    // and stream flushing.
    if (end_at_call_ >= 0 && end_at_call_-- == 0) ::_exit(kEndedExitCode);
    // Counted before the path filter, so calls on unrelated paths count too, including ones that
    // then fail.
    ++calls_[op];
    auto it = faults_.find(op);
    // A call on a non-matching path neither fails nor uses up one of the fault's successes.
    if (it == faults_.end() || !EndsWith(path, it->second.path_suffix)) return FileError::kNone;
    Fault& fault = it->second;
    if (fault.successes_left > 0) {
        --fault.successes_left;
        return FileError::kNone;
    }
    const FileError error = fault.error;
    // A one-shot fault is erased once it fires, so later calls pass.
    if (!fault.persistent) faults_.erase(it);
    return error;
}

FileError FaultyFileSystem::Open(const std::string& path, FileAccess access, ShareMode share,
                                 OpenDisposition disposition, std::unique_ptr<File>* file) {
    // Cleared first so every failing return leaves the caller with no file.
    file->reset();
    if (FileError e = Check(Op::kOpen, path); e != FileError::kNone) return e;
    // A read-write open passes a second check, so a test can refuse only writable opens; such an
    // open counts under both Ops.
    if (access == FileAccess::kReadWrite) {
        if (FileError e = Check(Op::kOpenForWriting, path); e != FileError::kNone) return e;
    }
    std::unique_ptr<File> base;
    FileError e = base_.Open(path, access, share, disposition, &base);
    if (e == FileError::kNone) *file = std::make_unique<FaultyFile>(*this, std::move(base), path);
    return e;
}

FileError FaultyFileSystem::Adopt(int fd, FileAccess access, const std::string& path,
                                  std::unique_ptr<File>* file) {
    file->reset();
    FileError e = Check(Op::kOpen, path);
    if (e == FileError::kNone && access == FileAccess::kReadWrite) e = Check(Op::kOpenForWriting, path);
    // The descriptor is closed here when a check refuses it, so the caller must not close it again
    // after calling.
    if (e != FileError::kNone) {
        ::close(fd);
        return e;
    }
    std::unique_ptr<File> base;
    e = base_.Adopt(fd, access, path, &base);
    if (e == FileError::kNone) *file = std::make_unique<FaultyFile>(*this, std::move(base), path);
    return e;
}

FileError FaultyFileSystem::Exchange(const std::string& a, const std::string& b) {
    // Checked as a rename against b, so a suffix filter matches the second name.
    if (FileError e = Check(Op::kRename, b); e != FileError::kNone) return e;
    return base_.Exchange(a, b);
}

FileError FaultyFileSystem::Remove(const std::string& path) {
    if (FileError e = Check(Op::kRemove, path); e != FileError::kNone) return e;
    return base_.Remove(path);
}

FileError FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
    // Renames are filtered by their destination path.
    if (FileError e = Check(Op::kRename, to); e != FileError::kNone) return e;
    return base_.Rename(from, to);
}

FileError FaultyFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    if (FileError e = Check(Op::kRename, to); e != FileError::kNone) return e;
    return base_.RenameNoReplace(from, to);
}

// Never checked or counted.
void FaultyFileSystem::CopyPermissions(const std::string& from, const std::string& to) {
    base_.CopyPermissions(from, to);
}

}  // namespace store
