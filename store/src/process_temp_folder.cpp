#include "store/process_temp_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "store/temp_file_name.h"

namespace store {
namespace {

namespace fs = std::filesystem;

// The folder of the living ProcessTempFolder and what was handed out of it.
struct ActiveFolder {
    std::mutex mutex;
    std::string path;
    std::set<std::string> handed_out;
};

ActiveFolder& Active() {
    static ActiveFolder active;
    return active;
}

// Without ".", ".." and doubled or trailing slashes, so that one file has
// one spelling.
std::string Normal(std::string_view path) {
    std::string normal = fs::path(path).lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string Join(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (joined.empty() || joined.back() != '/') joined += '/';
    return joined + std::string(name);
}

// True for `path` itself or anything below it (both normal).
bool IsWithin(const std::string& path, const std::string& folder) {
    return !folder.empty() && (path == folder || (path.size() > folder.size() &&
                                                  path.compare(0, folder.size(), folder) == 0 &&
                                                  path[folder.size()] == '/'));
}

bool AllOf(std::string_view text, int (*test)(int)) {
    for (char c : text) {
        if (!test(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// "<program>-<digits>-<six letters or digits>", as made below.
bool IsFolderNameOf(std::string_view name, std::string_view program) {
    if (name.size() <= program.size() + 1 || name.substr(0, program.size()) != program ||
        name[program.size()] != '-') {
        return false;
    }
    const std::string_view rest = name.substr(program.size() + 1);
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0) return false;
    const std::string_view suffix = rest.substr(dash + 1);
    return AllOf(rest.substr(0, dash), isdigit) && suffix.size() == 6 && AllOf(suffix, isalnum);
}

// The folder opened and locked, or -1 when it cannot be opened or someone
// holds its lock. Links are not followed.
int OpenLocked(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Gives a folder just made its kMadeMark, made new and never through a link.
bool MarkMadeHere(int folder_fd) {
    const int fd = openat(folder_fd, kMadeMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    return close(fd) == 0;
}

// The folder carries a kMadeMark of this user: a plain file, no link.
bool WasMadeHere(int folder_fd) {
    struct stat mark {};
    return fstatat(folder_fd, kMadeMark, &mark, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(mark.st_mode) &&
           mark.st_uid == geteuid();
}

bool RecentlyHandedOut(const std::string& folder, std::chrono::seconds kept) {
    struct stat mark {};
    if (lstat(Join(folder, kHandedOutMark).c_str(), &mark) != 0) return false;
    return mark.st_mtime + static_cast<time_t>(kept.count()) > std::time(nullptr);
}

// A folder of ours that nobody holds: the one at `path` is a real folder of
// this user, and the locked one is still that folder, not removed meanwhile.
bool IsOursAndUnheld(const std::string& path, int locked_fd) {
    struct stat named {}, locked {};
    return lstat(path.c_str(), &named) == 0 && S_ISDIR(named.st_mode) && named.st_uid == geteuid() &&
           fstat(locked_fd, &locked) == 0 && locked.st_dev == named.st_dev &&
           locked.st_ino == named.st_ino && locked.st_nlink > 0;
}

}  // namespace

ProcessTempFolder::ProcessTempFolder(std::string_view program, std::string_view parent) {
    const std::string in = parent.empty() ? TempFolder() : std::string(parent);
    RemoveStaleTempFolders(program, in);
    const std::string name = std::string(program) + "-" + std::to_string(getpid()) + "-XXXXXX";
    for (int attempt = 0; attempt < 5 && path_.empty(); ++attempt) {
        std::string made = Join(in, name);
        if (mkdtemp(made.data()) == nullptr) return;
        const int fd = OpenLocked(made);
        if (fd >= 0 && IsOursAndUnheld(made, fd) && MarkMadeHere(fd)) {
            path_ = Normal(made);
            lock_ = fd;
        } else {
            // It went, or cannot be marked as ours: an empty folder without
            // a mark would stay for good, so it goes, and the next is tried.
            if (fd >= 0) close(fd);
            rmdir(made.c_str());
        }
    }
    if (path_.empty()) return;
    ActiveFolder& active = Active();
    std::lock_guard<std::mutex> guard(active.mutex);
    active.path = path_;
    active.handed_out.clear();
}

ProcessTempFolder::~ProcessTempFolder() {
    if (path_.empty()) return;
    bool handed_out = false;
    {
        ActiveFolder& active = Active();
        std::lock_guard<std::mutex> guard(active.mutex);
        if (active.path == path_) {
            handed_out = !active.handed_out.empty();
            active.path.clear();
            active.handed_out.clear();
        }
    }
    if (!handed_out) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    close(lock_);
}

std::string TempFileFolder() {
    ActiveFolder& active = Active();
    std::lock_guard<std::mutex> guard(active.mutex);
    return active.path.empty() ? TempFolder() : active.path;
}

void MarkHandedOut(std::string_view path) {
    ActiveFolder& active = Active();
    std::lock_guard<std::mutex> guard(active.mutex);
    const std::string normal = Normal(path);
    if (!IsWithin(normal, active.path)) return;
    active.handed_out.insert(normal);
    const int fd = open(Join(active.path, kHandedOutMark).c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    futimens(fd, nullptr);  // now: the time a later start counts from
    close(fd);
}

bool RemoveTempFile(std::string_view path) {
    ActiveFolder& active = Active();
    std::lock_guard<std::mutex> guard(active.mutex);
    const std::string normal = Normal(path);
    if (normal == active.path || !IsWithin(normal, active.path)) return false;
    if (normal == Join(active.path, kHandedOutMark) || normal == Join(active.path, kMadeMark)) {
        return false;
    }
    // A file handed out stays, and so does everything when the whole folder
    // was handed out (a file manager shows it).
    if (active.handed_out.count(normal) > 0 || active.handed_out.count(active.path) > 0) return false;
    return unlink(normal.c_str()) == 0;
}

int RemoveStaleTempFolders(std::string_view program, std::string_view parent,
                           std::chrono::seconds handed_out_kept) {
    // Names first, then removal, so that the listing is not read while it
    // changes.
    std::vector<std::string> candidates;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(parent), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsFolderNameOf(name, program)) candidates.push_back(Join(parent, name));
    }
    int removed = 0;
    for (const std::string& folder : candidates) {
        const int fd = OpenLocked(folder);
        if (fd < 0) continue;  // its program still runs
        if (IsOursAndUnheld(folder, fd) && WasMadeHere(fd) &&
            !RecentlyHandedOut(folder, handed_out_kept)) {
            std::error_code ignored;
            if (fs::remove_all(folder, ignored) > 0 && !ignored) ++removed;
        }
        close(fd);
    }
    return removed;
}

}  // namespace store
