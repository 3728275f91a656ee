#pragma once
// Tests that act as several users at once (root only): a folder every user
// can reach, and work done in a child process as another user.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace examdesk::testing {

// The exit code of a child that could not become the user.
inline constexpr int kCannotBecomeUser = 97;

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;  // supplementary
    mode_t umask = 022;
};

// Becomes `user` in this process for good: for children only.
inline bool BecomeUser(const User& user) {
    ::umask(user.umask);
    return ::setgroups(user.groups.size(), user.groups.data()) == 0 &&
           ::setresgid(user.gid, user.gid, user.gid) == 0 &&
           ::setresuid(user.uid, user.uid, user.uid) == 0;
}

// Starts `work` in a child process as `user`; the child ends with its result.
inline pid_t StartAsUser(const User& user, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(BecomeUser(user) ? work() : kCannotBecomeUser);
    return child;
}

// The child's exit code; -1 when a signal ended it.
inline int WaitForChild(pid_t child) {
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunAsUser(const User& user, const std::function<int()>& work) {
    return WaitForChild(StartAsUser(user, work));
}

// A folder below /tmp, whatever the build folder's modes, with the given
// mode and owner; removed with what it holds.
class UsersFolder {
public:
    explicit UsersFolder(mode_t mode, uid_t owner = ::geteuid(), gid_t group = ::getegid()) {
        std::string pattern = "/tmp/examdesk-users-XXXXXX";
        if (::mkdtemp(pattern.data()) && ::chown(pattern.c_str(), owner, group) == 0 &&
            ::chmod(pattern.c_str(), mode) == 0) {
            path_ = pattern;
        }
    }
    ~UsersFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    UsersFolder(const UsersFolder&) = delete;
    UsersFolder& operator=(const UsersFolder&) = delete;

    // Empty when the folder could not be made as asked.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace examdesk::testing
