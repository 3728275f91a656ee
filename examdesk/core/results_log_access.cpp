#include "core/results_log_access.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace examdesk {
namespace {

// The extended attribute in which Linux keeps a file's access list.
constexpr const char* kAccessListAttribute = "system.posix_acl_access";

// The file's access list as the kernel stores it; empty when it has none
// (or the file system keeps none); nullopt when it cannot be read.
std::optional<std::string> AccessList(int fd) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, kAccessListAttribute, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA || errno == ENOTSUP) return std::string();
            return std::nullopt;
        }
        std::string list(size_t(size), '\0');
        const ssize_t got = ::fgetxattr(fd, kAccessListAttribute, list.data(), list.size());
        if (got >= 0) {
            list.resize(size_t(got));
            return list;
        }
        if (errno != ERANGE) return std::nullopt;  // grown meanwhile: ask again
    }
}

bool SetAccessList(int fd, const std::string& list) {
    if (!list.empty()) return ::fsetxattr(fd, kAccessListAttribute, list.data(), list.size(), 0) == 0;
    // A folder's default list may have given the new file one of its own.
    return ::fremovexattr(fd, kAccessListAttribute) == 0 || errno == ENODATA || errno == ENOTSUP;
}

}  // namespace

bool CarryAccess(int from, int to) {
    struct stat old {};
    if (::fstat(from, &old) != 0) return false;
    const std::optional<std::string> list = AccessList(from);
    if (!list) return false;
    // The owner first: a change of owner clears the set-id bits that the
    // permission bits then put back.
    struct stat now {};
    if (::fstat(to, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(to, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    if (!SetAccessList(to, *list) || ::fchmod(to, old.st_mode & 07777) != 0) return false;
    if (::fstat(to, &now) != 0) return false;
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777) && AccessList(to) == list;
}

void OpenToFolderWriters(int fd, const std::string& folder) {
    struct stat place {};
    struct stat log {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &place) != 0 || ::fstat(fd, &log) != 0) return;
    mode_t mode = log.st_mode & 07777;
    if (place.st_mode & S_IWGRP) {
        if (log.st_gid != place.st_gid && ::fchown(fd, uid_t(-1), place.st_gid) == 0) {
            log.st_gid = place.st_gid;
        }
        if (log.st_gid == place.st_gid) mode |= S_IRGRP | S_IWGRP;
    }
    if (place.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
    if (mode != (log.st_mode & 07777)) (void)::fchmod(fd, mode);
}

}  // namespace examdesk
