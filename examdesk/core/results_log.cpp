#include "core/results_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/csv_field_text.h"
#include "core/results_log_access.h"
#include "core/results_log_leftovers.h"
#include "core/results_log_lock.h"
#include "core/scoring.h"
#include "core/to_text.h"
#include "store/database_names.h"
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

enum class Placed { kPlaced, kNotAllowed, kNoRoom, kNameTaken, kFailed };

struct Placing {
    Placed placed = Placed::kFailed;
    std::string cause;  // for the student, when not placed
};

Placing Failure(store::FileError error) {
    using store::FileError;
    switch (error) {
        case FileError::kAccessDenied: return {Placed::kNotAllowed, ErrorCause(error)};
        case FileError::kDiskFull: return {Placed::kNoRoom, ErrorCause(error)};
        case FileError::kFileExists: return {Placed::kNameTaken, ErrorCause(error)};
        default: return {Placed::kFailed, ErrorCause(error)};
    }
}

Placing Failure(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS: return {Placed::kNotAllowed, ErrorCause(error)};
        case ENOSPC:
        case EDQUOT: return {Placed::kNoRoom, ErrorCause(error)};
        default: return {Placed::kFailed, ErrorCause(error)};
    }
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool HoldsFile(const std::string& path, const struct stat& file) {
    struct stat named {};
    return ::lstat(path.c_str(), &named) == 0 && SameFile(named, file);
}

// The log's next contents in a new file of this user's beside it. The
// writer holds a lock on it while it lives, which tells the next writer that
// it is no leftover. Goes again unless Keep() is called.
class NewLogFile {
public:
    explicit NewLogFile(store::FileSystem& fs) : fs_(fs) {}
    ~NewLogFile() {
        file_.reset();
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty() && !kept_) fs_.Remove(path_);
    }
    NewLogFile(const NewLogFile&) = delete;
    NewLogFile& operator=(const NewLogFile&) = delete;

    // `mode` before the umask; until the new file takes its final access, no
    // one else can open it for more than that gives.
    Placing Write(const std::string& log_path, const std::string& content, mode_t mode) {
        int error = 0;
        const store::FileError made =
            store::WithNewSiblingName(log_path, ".new", &path_, [&](const std::string& name) {
                fd_ = ::open(name.c_str(), store::kNewFileFlags | O_RDWR, mode);
                error = fd_ < 0 ? errno : 0;
                if (error == 0) return store::FileError::kNone;
                return error == EEXIST ? store::FileError::kFileExists : store::FileError::kGeneric;
            });
        if (made != store::FileError::kNone) {
            path_.clear();
            // Every name tried was taken: no other writer's turn ends that.
            return error == EEXIST ? Placing{Placed::kFailed, ErrorCause(error)} : Failure(error);
        }
        (void)::flock(fd_, LOCK_EX | LOCK_NB);
        const int second = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (second < 0) return Failure(errno);
        store::FileError e = fs_.Adopt(second, store::FileAccess::kReadWrite, path_, &file_);
        if (e == store::FileError::kNone) e = file_->WriteAt(0, content.data(), content.size());
        if (e != store::FileError::kNone) return Failure(e);
        return {Placed::kPlaced, {}};
    }

    store::FileError Sync() { return file_->Sync(); }
    // Puts `content` in the new file in place of what Write gave it.
    store::FileError Restore(const std::string& content) {
        store::FileError e = file_->WriteAt(0, content.data(), content.size());
        if (e == store::FileError::kNone) e = file_->SetLength(int64_t(content.size()));
        return e == store::FileError::kNone ? file_->Sync() : e;
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    store::FileSystem& fs_;
    int fd_ = -1;
    std::string path_;
    std::unique_ptr<store::File> file_;
    bool kept_ = false;
};

// The first log, made whole beside the name and put there only while no
// file is: kNameTaken when another writer made it first.
Placing MakeFirstLog(store::FileSystem& fs, const std::string& path, const std::string& content) {
    NewLogFile fresh(fs);
    Placing made = fresh.Write(path, content, 0666);
    if (made.placed != Placed::kPlaced) return made;
    OpenToFolderWriters(fresh.fd(), store::FolderOf(path));
    store::FileError e = fresh.Sync();
    if (e == store::FileError::kNone) e = fs.RenameNoReplace(fresh.path(), path);
    if (e != store::FileError::kNone) return Failure(e);
    fresh.Keep();
    return made;
}

// Writes the new log beside the locked one and swaps the two: a reader, and
// a program killed at any moment, finds the old log or the new one, whole.
// Only where the new file can carry all the old one's access, and only over
// the locked log; kNotAllowed (and kNoRoom for want of space or quota) leave
// the locked log as it was for the caller to write in place.
Placing ReplaceLog(store::FileSystem& fs, const std::string& path, const ResultsLogLock& lock,
                   const std::string& old, const std::string& content) {
    if (::geteuid() != 0 && lock.status().st_uid != ::geteuid()) return {Placed::kNotAllowed, {}};
    NewLogFile fresh(fs);
    Placing made = fresh.Write(path, content, 0600);
    if (made.placed != Placed::kPlaced) return made;
    if (!CarryAccess(lock.fd(), fresh.fd())) return {Placed::kNotAllowed, {}};
    store::FileError e = fresh.Sync();
    if (e == store::FileError::kNone) e = fs.Exchange(fresh.path(), path);
    if (e != store::FileError::kNone) return Failure(e);
    // The name held the locked log when the lock was had; a program that
    // does not take turns may have put something else there since. That
    // goes back to the name, and the line goes into the locked log in place.
    if (!HoldsFile(fresh.path(), lock.status())) {
        struct stat mine {};
        if (fs.Exchange(fresh.path(), path) == store::FileError::kNone &&
            ::fstat(fresh.fd(), &mine) == 0 && HoldsFile(fresh.path(), mine)) {
            return {Placed::kNotAllowed, {}};
        }
        // Names moved again meanwhile: this writer's new log is somewhere
        // else, maybe at the name. It goes back to the old contents, so that
        // the line that is reported not written is not there either; what
        // this writer's name holds now is not its own to remove.
        fresh.Keep();
        (void)fresh.Restore(old);
        return {Placed::kFailed, "写入时这个文件被别的程序换掉了"};
    }
    // The old log, now under the new file's name, goes in its place.
    return made;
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
    ResultsLogLock::Pause pause;
    if (options.wait) {
        pause = [&options, &result](int ms) {
            result.wait_ended = !options.wait->Pause(ms);
            return !result.wait_ended;
        };
    }
    for (bool locked = false; !locked;) {
        const ResultsLogLock::Outcome outcome = lock.Take(target.path, options.lock_wait_ms, pause);
        if (lock.waited() && options.wait) options.wait->Over();
        switch (outcome) {
            case ResultsLogLock::Outcome::kLocked: locked = true; break;
            case ResultsLogLock::Outcome::kBusy:
                return refuse("别的程序一直在写这个文件，等了" +
                              std::to_string(options.lock_wait_ms / 1000) + "秒仍未轮到");
            case ResultsLogLock::Outcome::kFailed:
                return refuse(lock.error() == 0
                                  ? std::string("这不是一个普通文件")
                                  : "无法打开这个文件（" + ErrorCause(lock.error()) + "）");
            case ResultsLogLock::Outcome::kMissing: {
                const Placing made = MakeFirstLog(fs, target.path, InsertResultsLogLine({}, new_line));
                if (made.placed == Placed::kPlaced) {
                    result.written = true;
                    return result;
                }
                // Another writer made the log first: take its lock and add to it.
                if (made.placed == Placed::kNameTaken) break;
                return refuse("无法在文件夹【" + folder + "】中建立这个文件（" + made.cause + "）");
            }
        }
    }
    RemoveLeftoverCopies(target.path);

    // The locked open is the one read and written.
    std::unique_ptr<store::File> file;
    const int fd = ::fcntl(lock.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return refuse("无法打开这个文件（" + ErrorCause(errno) + "）");
    store::FileError e = fs.Adopt(
        fd, lock.writable() ? store::FileAccess::kReadWrite : store::FileAccess::kRead,
        target.path, &file);
    if (e != store::FileError::kNone) return refuse("无法打开这个文件（" + ErrorCause(e) + "）");
    std::string old;
    if ((e = ReadAll(*file, &old)) != store::FileError::kNone) {
        return refuse("无法读取这个文件（" + ErrorCause(e) + "）");
    }
    const std::string content = InsertResultsLogLine(old, new_line);

    // Another name of the same file would keep the old log after a swap.
    if (!lock.has_other_names()) {
        const Placing replaced = ReplaceLog(fs, target.path, lock, old, content);
        if (replaced.placed == Placed::kPlaced) {
            result.written = true;
            return result;
        }
        if (replaced.placed != Placed::kNotAllowed && replaced.placed != Placed::kNoRoom) {
            return refuse("无法写入这个文件（" + replaced.cause + "）");
        }
    }
    if (!lock.writable()) return refuse("无法打开这个文件来写入（" + ErrorCause(EACCES) + "）");
    if ((e = WriteInPlace(*file, old, content)) != store::FileError::kNone) {
        return refuse("无法写入这个文件（" + ErrorCause(e) + "）");
    }
    result.written = true;
    return result;
}

}  // namespace examdesk
