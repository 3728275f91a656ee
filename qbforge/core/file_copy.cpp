/*
 * Copies one file's bytes onto another path in 1 MiB chunks and reports a failure as text naming
 * the file and its mapped error. Without `replace` the target is created new, and an existing file
 * yields kExists; with `replace` the bytes go into a ".new" sibling of the resolved target, which
 * is renamed onto it only after a synced copy. Any failure after that file was made removes it.
 */
#include "core/file_copy.h"

#include <memory>
#include <vector>

#include "store/database_error.h"
#include "store/gbk.h"
#include "store/link_guard.h"
#include "store/sibling_file.h"

namespace qbforge {
namespace {

constexpr size_t kChunk = size_t(1) << 20;

std::string Because(const std::string& path, store::FileError e) {
    return "文件[" + path + "]：" +
           store::GbkToUtf8(store::GetDatabaseErrorText(store::MapFileError(e)));
}

store::FileError CopyBytes(store::File& from, store::File& to) {
    std::vector<char> buffer(kChunk);
    for (int64_t at = 0;;) {
        size_t read = 0;
        if (auto e = from.ReadAt(at, buffer.data(), buffer.size(), &read); e != store::FileError::kNone) {
            return e;
        }
        // A zero-byte read marks the source's end; the copy is synced before it is renamed or
        // reported copied.
        if (read == 0) return to.Sync();
        if (auto e = to.WriteAt(at, buffer.data(), read); e != store::FileError::kNone) return e;
        // Offsets follow the bytes actually read: a 1048586-byte source reads 1048576 at 0, 10 at
        // 1048576, then 0.
        at += static_cast<int64_t>(read);
    }
}

}  // namespace

CopyOutcome CopyFileOnto(const std::string& from, const std::string& to, bool replace,
                         std::string* cause, store::FileSystem& fs) {
    using store::FileError;
    std::unique_ptr<store::File> source;
    FileError e = fs.Open(from, store::FileAccess::kRead, store::ShareMode::kDenyNone,
                          store::OpenDisposition::kOpenExisting, &source);
    if (e != FileError::kNone) {
        *cause = Because(from, e);
        return CopyOutcome::kFailed;
    }
    std::unique_ptr<store::File> copy;
    // `made` is the file written and `reached` the path it ends at; without `replace` both stay
    // `to`.
    std::string made = to;
    std::string reached = to;
    if (replace) {
        const store::WriteTarget target = store::ResolveWriteTarget(to);
        if (!target.allowed()) {
            *cause = target.refusal;
            return CopyOutcome::kFailed;
        }
        reached = target.path;
        e = store::CreateSiblingFile(fs, reached, ".new", store::ShareMode::kDenyNone, &copy, &made);
    } else {
        e = fs.Open(to, store::FileAccess::kReadWrite, store::ShareMode::kDenyNone,
                    store::OpenDisposition::kCreateNew, &copy);
        // An existing target without `replace` leaves `cause` unset.
        if (e == FileError::kFileExists) return CopyOutcome::kExists;
    }
    if (e != FileError::kNone) {
        *cause = Because(to, e);
        return CopyOutcome::kFailed;
    }
    e = CopyBytes(*source, *copy);
    // The copy is closed before its permissions are set and it is renamed.
    copy.reset();
    if (e == FileError::kNone) {
        fs.CopyPermissions(from, made);
        if (replace) e = fs.Rename(made, reached);
    }
    if (e != FileError::kNone) {
        // `made` is always the new file, so an existing target keeps its old contents.
        fs.Remove(made);
        *cause = Because(to, e);
        return CopyOutcome::kFailed;
    }
    return CopyOutcome::kCopied;
}

}  // namespace qbforge
