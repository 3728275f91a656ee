#pragma once
// A FileSystem for tests that passes everything to the process's own and,
// before each read or write of a file it opened, hands the call to a check
// of the test's: which bytes must be locked at that moment, asked from
// outside (ByteLockedElsewhere). Every byte found free is noted.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "store/file_seam.h"

namespace store::testing {

class LockProbe : public FileSystem {
public:
    enum class Access { kRead, kWrite };
    // Called before each access; calls Expect for each byte that must be held.
    using Check = std::function<void(LockProbe&, const std::string& path, Access, int64_t offset, size_t n)>;

    explicit LockProbe(Check check) : check_(std::move(check)) {}

    void Expect(const std::string& path, int64_t byte) {
        ++bytes_checked;
        if (!ByteLockedElsewhere(path, byte)) free_bytes.push_back(path + " byte " + std::to_string(byte));
    }

    std::vector<std::string> free_bytes;
    int bytes_checked = 0;

    FileError Open(const std::string& path, FileAccess access, ShareMode share,
                   OpenDisposition disposition, std::unique_ptr<File>* file) override {
        std::unique_ptr<File> opened;
        FileError e = DefaultFileSystem().Open(path, access, share, disposition, &opened);
        if (e == FileError::kNone) *file = std::make_unique<Probed>(std::move(opened), path, this);
        return e;
    }
    FileError Remove(const std::string& path) override { return DefaultFileSystem().Remove(path); }
    FileError Rename(const std::string& from, const std::string& to) override {
        return DefaultFileSystem().Rename(from, to);
    }
    FileError RenameNoReplace(const std::string& from, const std::string& to) override {
        return DefaultFileSystem().RenameNoReplace(from, to);
    }
    void CopyPermissions(const std::string& from, const std::string& to) override {
        DefaultFileSystem().CopyPermissions(from, to);
    }

private:
    class Probed : public File {
    public:
        Probed(std::unique_ptr<File> base, std::string path, LockProbe* probe)
            : base_(std::move(base)), path_(std::move(path)), probe_(probe) {}
        FileError ReadAt(int64_t offset, void* buffer, size_t n, size_t* read) override {
            probe_->check_(*probe_, path_, Access::kRead, offset, n);
            return base_->ReadAt(offset, buffer, n, read);
        }
        FileError WriteAt(int64_t offset, const void* data, size_t n) override {
            probe_->check_(*probe_, path_, Access::kWrite, offset, n);
            return base_->WriteAt(offset, data, n);
        }
        FileError Length(int64_t* length) override { return base_->Length(length); }
        FileError SetLength(int64_t length) override { return base_->SetLength(length); }
        FileError Lock(int64_t offset, int64_t length) override { return base_->Lock(offset, length); }
        FileError Unlock(int64_t offset, int64_t length) override { return base_->Unlock(offset, length); }
        FileError Sync() override { return base_->Sync(); }
        FileError Identify(FileId* id) override { return base_->Identify(id); }

    private:
        std::unique_ptr<File> base_;
        std::string path_;
        LockProbe* probe_;
    };

    Check check_;
};

}  // namespace store::testing
