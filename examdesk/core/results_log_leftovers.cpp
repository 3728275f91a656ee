/*
 * Clears stale "<log>.<pid>.<n>.new" copies from the results log's folder. RemoveLeftoverCopies
 * opens the folder and walks its entries. WriterOf turns each entry name into a process id, or 0
 * when the name does not fit the pattern. For ids whose process no longer exists, RemoveIfLeftOver
 * opens the entry without following a link and removes it only after its checks pass.
 */
#include "core/results_log_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "store/database_names.h"

namespace examdesk {
namespace {

constexpr std::string_view kCopySuffix = ".new";

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The writer's process id of "<log name>.<pid>.<n>.new"; 0 for any other name.
pid_t WriterOf(std::string_view name, std::string_view log_name) {
    // The name needs at least one byte between "<log>." and ".new", and the byte right after the
    // log name must be a dot.
    if (name.size() <= log_name.size() + 1 + kCopySuffix.size() || !name.starts_with(log_name) ||
        name[log_name.size()] != '.' || !name.ends_with(kCopySuffix)) {
        return 0;
    }
    name.remove_prefix(log_name.size() + 1);
    name.remove_suffix(kCopySuffix.size());
    // The first dot splits pid from n, and both parts must be all digits. So "成绩.csv.12.3.4.new"
    // is refused, because "3.4" holds a dot.
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos || !AllDigits(name.substr(0, dot)) ||
        !AllDigits(name.substr(dot + 1))) {
        return 0;
    }
    pid_t pid = 0;
    // A pid too large for pid_t makes from_chars report an error, and the name then counts as no
    // match.
    const auto [end, error] = std::from_chars(name.data(), name.data() + dot, pid);
    return error == std::errc() && end == name.data() + dot ? pid : 0;
}

// Signal 0 only probes the process. Only ESRCH counts as gone; EPERM means a live process of
// another user, so its file stays.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the entry without following a link and checks that it is a copy of
// this user's that nobody writes; then it goes, if the name still holds it.
void RemoveIfLeftOver(int folder, const char* name) {
    // O_NOFOLLOW makes a link fail to open, so it is skipped. O_NONBLOCK keeps a FIFO under the
    // name from hanging the open.
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held {};
    struct stat named {};
    // A lock held by someone else, such as a live writer on another computer, fails with
    // EWOULDBLOCK and keeps the file. The final fstatat makes sure the name still holds the opened
    // file, so a file renamed in since the open is not unlinked.
    const bool left_over =
        ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        held.st_nlink == 1 &&
        (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno == ENOLCK || errno == EOPNOTSUPP) &&
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, held);
    if (left_over) ::unlinkat(folder, name, 0);
    ::close(fd);
}

}  // namespace

void RemoveLeftoverCopies(const std::string& log_path) {
    const std::string folder_path = store::FolderOf(log_path);
    const std::string log_name = log_path.substr(folder_path.size());
    const int folder = ::open(folder_path.empty() ? "." : folder_path.c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    // Once fdopendir succeeds it owns the descriptor, and closedir closes it. Only on failure must
    // the descriptor be closed here.
    DIR* entries = ::fdopendir(folder);
    if (entries == nullptr) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const pid_t writer = WriterOf(entry->d_name, log_name);
        if (writer > 0 && ProcessGone(writer)) RemoveIfLeftOver(folder, entry->d_name);
    }
    ::closedir(entries);
}

}  // namespace examdesk
