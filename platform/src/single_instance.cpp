#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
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

}  // namespace

std::string SingleInstanceLockPath(const std::string& mutex_name) {
    const std::string name = SafeFileName(mutex_name);
    const std::string runtime = FolderFromEnvironment("XDG_RUNTIME_DIR");
    if (!runtime.empty()) return runtime + "/" + name + ".lock";
    std::string temp = FolderFromEnvironment("TMPDIR");
    if (temp.empty()) temp = "/tmp";
    return temp + "/" + name + "-" + std::to_string(getuid()) + ".lock";
}

bool IsAlreadyRunning(const std::string& mutex_name) {
    // Like a nameless mutex, an empty name is nobody else's.
    if (mutex_name.empty()) return false;
    static std::mutex guard;
    static std::map<std::string, int> held;  // open for the life of the process
    const std::lock_guard<std::mutex> lock(guard);
    if (held.count(mutex_name) != 0) return false;

    const std::string path = SingleInstanceLockPath(mutex_name);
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
