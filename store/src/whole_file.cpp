#include "store/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "store/link_guard.h"

namespace store {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes `bytes` to a file created new at `path` (never through a link),
// closing it in all cases; the file is removed again when anything fails,
// and errno tells the cause. `mode_from`, unless mode_t(-1), is a stat mode
// whose permission bits the new file takes.
bool WriteNewFile(const std::string& path, std::string_view bytes, bool sync,
                  mode_t mode_from = mode_t(-1)) {
    int fd = ::open(path.c_str(), kNewFileFlags | O_WRONLY, 0666);
    if (fd < 0) return false;
    bool ok = (mode_from == mode_t(-1) || ::fchmod(fd, mode_from & 07777) == 0) &&
              WriteAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        const int error = errno;
        ::unlink(path.c_str());
        errno = error;
    }
    return ok;
}

bool Refused(const WriteTarget& target, std::string* cause) {
    if (cause) *cause = target.refusal;
    return false;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* cause) {
    static std::atomic<unsigned> sequence{0};
    const WriteTarget target = ResolveWriteTarget(path);
    if (!target.allowed()) return Refused(target, cause);
    struct stat st;
    const mode_t mode = ::lstat(target.path.c_str(), &st) == 0 ? st.st_mode : mode_t(-1);
    // The name beside the target is ours alone: a file or link already there
    // (left behind, or planted) makes us draw the next one.
    std::string temp;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temp = target.path + ".new-" + std::to_string(::getpid()) + "-" +
               std::to_string(sequence.fetch_add(1));
        error = WriteNewFile(temp, bytes, true, mode) ? 0 : errno;
    }
    if (error == 0 && ::rename(temp.c_str(), target.path.c_str()) != 0) {
        error = errno;
        ::unlink(temp.c_str());
    }
    if (error != 0 && cause) *cause = path + ": " + std::strerror(error);
    return error == 0;
}

bool CreateFileIfMissing(const std::string& path, std::string_view bytes) {
    if (WriteNewFile(path, bytes, false)) return true;
    return FileExists(path);
}

bool CreateNewFile(const std::string& path, std::string_view bytes) {
    return WriteNewFile(path, bytes, false);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    return (::close(fd) == 0) && ok;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace store
