/*
 * Copies one file to another through a FileSystem. It either creates the target fresh or replaces
 * it through a sibling temp file and a rename, and it reports failures as text that names the
 * path.
 */
#include "store/file_copy.h"

#include <memory>
#include <vector>

#include "store/database_error.h"
#include "store/gbk.h"
#include "store/link_guard.h"
#include "store/sibling_file.h"

namespace store {
namespace {

constexpr size_t kChunk = size_t(1) << 20;

// The error text is converted from GBK to UTF-8 before it is joined with the path.
std::string Because(const std::string& path, FileError e) {
    return "文件[" + path + "]：" +
           GbkToUtf8(GetDatabaseErrorText(MapFileError(e)));
}

FileError CopyBytes(File& from, File& to) {
    std::vector<char> buffer(kChunk);
    // Copies in 1 MiB chunks until a read returns 0 bytes, then returns the result of syncing the
    // target.
    for (int64_t at = 0;;) {
        size_t read = 0;
        if (auto e = from.ReadAt(at, buffer.data(), buffer.size(), &read); e != FileError::kNone) {
            return e;
        }
        if (read == 0) return to.Sync();
        if (auto e = to.WriteAt(at, buffer.data(), read); e != FileError::kNone) return e;
        at += static_cast<int64_t>(read);
    }
}

}  // namespace

CopyOutcome CopyFileOnto(const std::string& from, const std::string& to, bool replace,
                         std::string* cause, FileSystem& fs) {
    std::unique_ptr<File> source;
    FileError e = fs.Open(from, FileAccess::kRead, ShareMode::kDenyNone,
                          OpenDisposition::kOpenExisting, &source);
    if (e != FileError::kNone) {
        *cause = Because(from, e);
        return CopyOutcome::kFailed;
    }
    std::unique_ptr<File> copy;
    std::string made = to;
    std::string reached = to;
    // In replace mode the bytes go to a .new sibling of the resolved target and are renamed over
    // it only after a full copy, so a failure before the rename never touches the target.
    if (replace) {
        const WriteTarget target = ResolveWriteTarget(to);
        if (!target.allowed()) {
            *cause = target.refusal;
            return CopyOutcome::kFailed;
        }
        reached = target.path;
        e = CreateSiblingFile(fs, reached, ".new", ShareMode::kDenyNone, &copy, &made);
    } else {
        e = fs.Open(to, FileAccess::kReadWrite, ShareMode::kDenyNone,
                    OpenDisposition::kCreateNew, &copy);
        // When the target exists and replace is false, the call returns kExists and leaves cause
        // unset.
        if (e == FileError::kFileExists) return CopyOutcome::kExists;
    }
    if (e != FileError::kNone) {
        *cause = Because(to, e);
        return CopyOutcome::kFailed;
    }
    e = CopyBytes(*source, *copy);
    // The target is closed before permissions are copied and before the rename.
    copy.reset();
    if (e == FileError::kNone) {
        fs.CopyPermissions(from, made);
        if (replace) e = fs.Rename(made, reached);
    }
    if (e != FileError::kNone) {
        // made is the temp file in replace mode but the target itself otherwise, so a failed plain
        // copy removes the partly written new file.
        fs.Remove(made);
        *cause = Because(to, e);
        return CopyOutcome::kFailed;
    }
    return CopyOutcome::kCopied;
}

}  // namespace store
