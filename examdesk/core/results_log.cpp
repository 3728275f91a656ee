#include "core/results_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/csv_field_text.h"
#include "core/scoring.h"
#include "core/to_text.h"
#include "store/gbk.h"
#include "store/link_guard.h"

namespace examdesk {
namespace {

// Why a file operation failed, in words for the student.
std::string ErrorCause(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "没有权限";
        case EROFS: return "磁盘是只读的";
        case ENOSPC:
        case EDQUOT: return "磁盘空间不足";
        case ENOENT:
        case ENOTDIR: return "文件夹不存在";
        case EISDIR: return "同名的是一个文件夹";
        case EBUSY:
        case ETXTBSY: return "文件正被使用";
        default: return std::strerror(error);
    }
}

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

bool ReadAll(int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

bool WriteAt(int fd, const char* bytes, size_t size, size_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<size_t>(n);
    }
    return true;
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

ResultsLogWrite AppendToResultsLog(const std::string& program_folder, const ScoreLine& line) {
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
    struct stat before {};
    const bool existed = ::stat(target.path.c_str(), &before) == 0 || errno != ENOENT;
    const int fd = ::open(target.path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        return refuse(existed ? "无法打开这个文件来写入（" + ErrorCause(error) + "）"
                              : "无法在文件夹【" + folder + "】中建立这个文件（" +
                                    ErrorCause(error) + "）");
    }
    const FileCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return refuse("这不是一个普通文件");

    std::string existing;
    if (!ReadAll(fd, existing)) return refuse("无法读取这个文件（" + ErrorCause(errno) + "）");
    const size_t old_size = existing.size();
    const bool gets_header = old_size < kResultsLogHeaderSize;
    const std::string content = InsertResultsLogLine(std::move(existing), ResultsLogLine(line));

    // First the bytes the file grows by, at its end: when they do not fit,
    // the old log is still whole. Then what moved back, in place.
    const size_t changed_from = gets_header ? 0 : std::min(kResultsLogInsertOffset, old_size);
    if (!WriteAt(fd, content.data() + old_size, content.size() - old_size, old_size)) {
        const int error = errno;
        // Takes back only the bytes just added; the log itself is untouched.
        (void)!::ftruncate(fd, static_cast<off_t>(old_size));
        return refuse("无法写入这个文件（" + ErrorCause(error) + "）");
    }
    if (!WriteAt(fd, content.data() + changed_from, old_size - changed_from, changed_from) ||
        ::fsync(fd) != 0) {
        return refuse("无法写入这个文件（" + ErrorCause(errno) + "）");
    }
    result.written = true;
    return result;
}

}  // namespace examdesk
