#include "core/results_log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/csv_field_text.h"
#include "core/results_log_lock.h"
#include "core/scoring.h"
#include "core/to_text.h"
#include "store/gbk.h"
#include "store/link_guard.h"
#include "store/sibling_file.h"

namespace examdesk {
namespace {

// Why a file operation failed, in words for the student.
std::string ErrorCause(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "没有权限";
        case EROFS: return "磁盘是只读的";
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return "磁盘空间不足";
        case ENOENT:
        case ENOTDIR: return "文件夹不存在";
        case EISDIR: return "同名的是一个文件夹";
        case EBUSY:
        case ETXTBSY: return "文件正被使用";
        default: return std::strerror(error);
    }
}

std::string ErrorCause(store::FileError error) {
    using store::FileError;
    switch (error) {
        case FileError::kAccessDenied: return ErrorCause(EACCES);
        case FileError::kDiskFull: return ErrorCause(ENOSPC);
        case FileError::kFileNotFound:
        case FileError::kBadPath: return ErrorCause(ENOENT);
        case FileError::kSharingViolation:
        case FileError::kLockViolation: return ErrorCause(EBUSY);
        case FileError::kHardwareIo: return ErrorCause(EIO);
        case FileError::kTooManyOpenFiles: return ErrorCause(EMFILE);
        default: return "错误代码" + std::to_string(static_cast<int>(error));
    }
}

store::FileError ReadAll(store::File& file, std::string* bytes) {
    char buffer[65536];
    for (;;) {
        size_t read = 0;
        const store::FileError e =
            file.ReadAt(static_cast<int64_t>(bytes->size()), buffer, sizeof buffer, &read);
        if (e != store::FileError::kNone) return e;
        bytes->append(buffer, read);
        if (read == 0) return e;
    }
}

enum class Placed { kPlaced, kNotAllowed, kNameTaken, kFailed };

struct Placing {
    Placed placed = Placed::kFailed;
    store::FileError error = store::FileError::kNone;
};

// Writes `content` to a new file beside `path` and renames it to `path`:
// over the log (replace) or only where no file is (a new log). A reader, and
// a program killed at any moment, finds the old log or the new one, whole.
// kNotAllowed: the folder takes no new file, or the rename is refused (a
// sticky folder and a log of another user); nothing changed.
Placing PlaceBeside(store::FileSystem& fs, const std::string& path, const std::string& content,
                    const ResultsLogLock* replaced) {
    using store::FileError;
    std::unique_ptr<store::File> fresh;
    std::string made;
    FileError e = store::CreateSiblingFile(fs, path, ".new", store::ShareMode::kDenyNone, &fresh, &made);
    if (e == FileError::kAccessDenied) return {Placed::kNotAllowed, e};
    if (e != FileError::kNone) return {Placed::kFailed, e};
    e = fresh->WriteAt(0, content.data(), content.size());
    if (e == FileError::kNone) e = fresh->Sync();
    fresh.reset();
    if (e == FileError::kNone && replaced) {
        // Root keeps the log its owner's; anyone else's new log is his own,
        // with the old one's permissions, so the class can still write it.
        if (::geteuid() == 0) (void)!::lchown(made.c_str(), replaced->owner(), replaced->group());
        fs.CopyPermissions(path, made);
    }
    if (e == FileError::kNone) e = replaced ? fs.Rename(made, path) : fs.RenameNoReplace(made, path);
    if (e == FileError::kNone) return {Placed::kPlaced, e};
    fs.Remove(made);
    if (e == FileError::kFileExists) return {Placed::kNameTaken, e};
    return {e == FileError::kAccessDenied ? Placed::kNotAllowed : Placed::kFailed, e};
}

// Writes the new log over the old one in its own file. First the bytes the
// file grows by, at its end: when they do not fit, the moved part is still
// as it was and cutting the file back restores the old log. Then what moved
// back; when that fails the old bytes are put back. Either way a failure
// leaves the old log before this returns.
store::FileError WriteInPlace(store::File& file, const std::string& old, const std::string& content) {
    using store::FileError;
    const size_t old_size = old.size();
    const size_t changed_from =
        old_size < kResultsLogHeaderSize ? 0 : std::min(kResultsLogInsertOffset, old_size);
    const auto at = [](size_t offset) { return static_cast<int64_t>(offset); };
    FileError e = file.WriteAt(at(old_size), content.data() + old_size, content.size() - old_size);
    if (e != FileError::kNone) {
        (void)file.SetLength(at(old_size));
        return e;
    }
    e = file.WriteAt(at(changed_from), content.data() + changed_from, old_size - changed_from);
    if (e == FileError::kNone) e = file.Sync();
    if (e != FileError::kNone) {
        (void)file.WriteAt(at(changed_from), old.data() + changed_from, old_size - changed_from);
        (void)file.SetLength(at(old_size));
        (void)file.Sync();
    }
    return e;
}

}  // namespace

const std::string& ResultsLogHeader() {
    static const std::string header =
        store::gbk("时间,姓名,总分,单选题,复选题,判断题,填空题,主观题");
    return header;
}

ScoreLine MakeScoreLine(const ExamSession& session, std::string time, std::string name) {
    ScoreLine line;
    line.time = std::move(time);
    line.name = std::move(name);
    line.objective_total = ObjectiveScore(session);
    for (int slot = 0; slot < kTypeSlotCount; ++slot) {
        line.type_scores[slot] = session.types[slot].type_score;
    }
    line.type_scores[kTypeSlotCount - 1] = 0;
    return line;
}

std::string ResultsLogLine(const ScoreLine& line) {
    // A comma in the name would shift every later column of the line.
    std::string text =
        line.time + "," + CsvFieldText(line.name) + "," + ToText(line.objective_total);
    for (float score : line.type_scores) text += "," + ToText(score);
    return text;
}

std::string InsertResultsLogLine(std::string existing, const std::string& line) {
    if (existing.size() < kResultsLogHeaderSize) {
        existing.insert(0, ResultsLogHeader() + "\r\n\r\n");
    }
    // A file of exactly 49 bytes ends before the insert offset; the line
    // then goes at its end rather than behind a gap of undefined bytes.
    const size_t at = std::min(kResultsLogInsertOffset, existing.size());
    existing.insert(at, line + "\r\n");
    return existing;
}

ResultsLogWrite AppendToResultsLog(const std::string& program_folder, const ScoreLine& line,
                                   const ResultsLogOptions& options) {
    store::FileSystem& fs = options.file_system ? *options.file_system : store::DefaultFileSystem();
    ResultsLogWrite result;
    const std::string folder = program_folder.empty() ? "." : program_folder;
    result.path = folder.back() == '/' ? folder + kResultsLogName : folder + "/" + kResultsLogName;
    const auto refuse = [&result](const std::string& why) {
        result.message = "成绩没有记入【" + result.path + "】：" + why + "。考试不受影响。";
        return result;
    };

    // In a shared program folder another user may have put a link here to a
    // file of his choosing; the student's log never lands there.
    const store::WriteTarget target = store::ResolveWriteTarget(result.path);
    if (!target.allowed()) {
        result.message = "成绩没有记入【" + result.path + "】：" + target.refusal + "考试不受影响。";
        return result;
    }
    const std::string new_line = ResultsLogLine(line);

    ResultsLogLock lock;
    for (bool locked = false; !locked;) {
        switch (lock.Take(target.path, options.lock_wait_ms)) {
            case ResultsLogLock::Outcome::kLocked: locked = true; break;
            case ResultsLogLock::Outcome::kBusy:
                return refuse("别的程序一直在写这个文件，等了" +
                              std::to_string(options.lock_wait_ms / 1000) + "秒仍未轮到");
            case ResultsLogLock::Outcome::kFailed:
                return refuse(lock.error() == 0
                                  ? std::string("这不是一个普通文件")
                                  : "无法打开这个文件（" + ErrorCause(lock.error()) + "）");
            case ResultsLogLock::Outcome::kMissing: {
                const Placing made =
                    PlaceBeside(fs, target.path, InsertResultsLogLine({}, new_line), nullptr);
                if (made.placed == Placed::kPlaced) {
                    result.written = true;
                    return result;
                }
                // Another writer made the log first: take its lock and add to it.
                if (made.placed == Placed::kNameTaken) break;
                return refuse("无法在文件夹【" + folder + "】中建立这个文件（" +
                              ErrorCause(made.error) + "）");
            }
        }
    }

    std::unique_ptr<store::File> file;
    store::FileError e = fs.Open(target.path, store::FileAccess::kReadWrite,
                                 store::ShareMode::kDenyNone, store::OpenDisposition::kOpenExisting, &file);
    if (e != store::FileError::kNone) return refuse("无法打开这个文件来写入（" + ErrorCause(e) + "）");
    std::string old;
    if ((e = ReadAll(*file, &old)) != store::FileError::kNone) {
        return refuse("无法读取这个文件（" + ErrorCause(e) + "）");
    }
    const std::string content = InsertResultsLogLine(old, new_line);

    // Another name of the same file would keep the old log after a rename.
    if (!lock.has_other_names()) {
        const Placing replaced = PlaceBeside(fs, target.path, content, &lock);
        if (replaced.placed == Placed::kPlaced) {
            result.written = true;
            return result;
        }
        if (replaced.placed != Placed::kNotAllowed) {
            return refuse("无法写入这个文件（" + ErrorCause(replaced.error) + "）");
        }
    }
    if ((e = WriteInPlace(*file, old, content)) != store::FileError::kNone) {
        return refuse("无法写入这个文件（" + ErrorCause(e) + "）");
    }
    result.written = true;
    return result;
}

}  // namespace examdesk
