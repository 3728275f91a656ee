#include "store/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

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

// Writes `bytes` to a file that `open_flags` creates, closing it in all cases.
// The file is removed again when anything fails.
bool WriteNewFile(const std::string& path, int open_flags, std::string_view bytes,
                  bool sync) {
    int fd = ::open(path.c_str(), open_flags | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

// The real file behind a symbolic link, so that replacing content keeps the
// link; the path itself when it is no link or cannot be resolved.
std::string FollowLink(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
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

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
    static std::atomic<unsigned> sequence{0};
    const std::string target = FollowLink(path);
    const std::string temp = target + ".new-" + std::to_string(::getpid()) + "-" +
                             std::to_string(sequence.fetch_add(1));
    if (!WriteNewFile(temp, O_CREAT | O_EXCL, bytes, true)) return false;

    struct stat st;
    if (::stat(target.c_str(), &st) == 0) ::chmod(temp.c_str(), st.st_mode & 07777);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool CreateFileIfMissing(const std::string& path, std::string_view bytes) {
    if (WriteNewFile(path, O_CREAT | O_EXCL, bytes, false)) return true;
    return FileExists(path);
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
