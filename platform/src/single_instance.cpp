#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {
namespace {

std::string FolderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string SafeFileName(const std::string& name) {
    std::string safe = name;
    for (char& c : safe) {
        if (c == '/' || c == '\0') c = '_';
    }
    if (safe == "." || safe == "..") safe = "_";
    return safe;
}

// A folder (no link) of this user that no one else may write into.
bool OnlyTheUserWrites(const std::string& folder) {
    struct stat st;
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The user's own folder for locks, or empty when none can be had.
std::string PrivateLockFolder() {
    std::string temp = FolderFromEnvironment("TMPDIR");
    if (temp.empty()) temp = "/tmp";
    // Another user may have made the name first, or left it open to all:
    // then it is not ours to trust.
    const std::string own = temp + "/exam-locks-" + std::to_string(geteuid());
    if ((mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && OnlyTheUserWrites(own)) return own;
    const std::string home = FolderFromEnvironment("HOME");
    if (!home.empty() && OnlyTheUserWrites(home)) return home;
    return {};
}

}  // namespace

std::string SingleInstanceLockPath(const std::string& mutex_name) {
    const std::string name = SafeFileName(mutex_name);
    const std::string runtime = FolderFromEnvironment("XDG_RUNTIME_DIR");
    if (!runtime.empty()) return runtime + "/" + name + ".lock";
    const std::string folder = PrivateLockFolder();
    return folder.empty() ? std::string() : folder + "/" + name + ".lock";
}

bool IsAlreadyRunning(const std::string& mutex_name) {
    // Like a nameless mutex, an empty name is nobody else's.
    if (mutex_name.empty()) return false;
    static std::mutex guard;
    static std::map<std::string, int> held;  // open for the life of the process
    const std::lock_guard<std::mutex> lock(guard);
    if (held.count(mutex_name) != 0) return false;

    const std::string path = SingleInstanceLockPath(mutex_name);
    if (path.empty()) return false;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool other_holds = errno == EWOULDBLOCK;
        close(fd);
        return other_holds;
    }
    held[mutex_name] = fd;
    return false;
}

}  // namespace platform
