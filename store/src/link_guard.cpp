/*
 * Decides whether a path may be written by following symbolic links itself and refusing any link
 * or folder that another user could change. Each refusal is a message naming the path, and an
 * empty message means the write may go ahead. ResolveWriteTarget walks the link chain with lstat
 * and readlink. WriteFolderRefusal then opens the final folder without following links and checks
 * its owner and write bits, and LibraryWriteRefusal applies the link check to a database file and
 * its memo file names. A refusal can also be parked per thread with NoteLinkRefusal and collected
 * once with TakeLinkRefusal.
 */
#include "store/link_guard.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "store/database_names.h"

namespace store {
namespace {

// As many links in a row as the kernel itself follows.
constexpr int kMaxLinksInChain = 40;

// readlink neither terminates nor reports truncation, so a result that fills the buffer is retried
// with twice the room until it fits.
std::optional<std::string> ReadLink(const std::string& path) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
        buffer.resize(buffer.size() * 2);
    }
}

// Each thread has its own slot, so a refusal noted on one thread is taken only on that thread.
thread_local std::optional<std::string> t_link_refusal;

}  // namespace

std::string SwappedNameRefusal(const std::string& path) {
    return "“" + path + "”在检查之后换成了另一个文件（可能是其他用户建立的链接），为免改写别人的文件，没有写入。";
}

void NoteLinkRefusal(std::string refusal) { t_link_refusal = std::move(refusal); }

// Taking clears the slot, so a second call returns nothing until another refusal is noted.
std::optional<std::string> TakeLinkRefusal() { return std::exchange(t_link_refusal, std::nullopt); }

WriteTarget ResolveWriteTarget(const std::string& path) {
    WriteTarget target{path, {}};
    for (int links = 0;; ++links) {
        struct stat st;
        // The walk ends at the first path that is not a link, including one that does not exist,
        // and that path becomes the write target.
        if (::lstat(target.path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        // Links owned by the effective user or by root are followed; any other owner stops the
        // walk.
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            target.refusal = "“" + path + "”是其他用户建立的链接，为免改写别人的文件，没有写入。";
            return target;
        }
        const std::optional<std::string> points_to = ReadLink(target.path);
        if (!points_to || links >= kMaxLinksInChain) {
            target.refusal = "“" + path + "”的链接无法读取或层数过多，没有写入。";
            return target;
        }
        // A relative link target is joined to the folder of the link being read, not of the
        // original path.
        target.path = !points_to->empty() && points_to->front() == '/'
                          ? *points_to
                          : FolderOf(target.path) + *points_to;
    }
}

namespace {

std::optional<std::string> UserName(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_name);
}

// A group made for the user alone: his primary group, of his name, with no
// other member named (the usual group of one user, where files are made
// group-writable by default).
bool IsTheUsersOwnGroup(gid_t gid) {
    // Only the effective group can qualify. It must carry the user's name and list no member other
    // than the user, and any failed lookup counts as not his own.
    if (gid != ::getegid()) return false;
    const std::optional<std::string> user = UserName(::geteuid());
    std::vector<char> buffer(65536);
    struct group entry;
    struct group* found = nullptr;
    if (!user || ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || *user != found->gr_name) {
        return false;
    }
    for (char** member = found->gr_mem; *member != nullptr; ++member) {
        if (*user != *member) return false;
    }
    return true;
}

}  // namespace

std::string WriteFolderRefusal(const std::string& path) {
    const WriteTarget target = ResolveWriteTarget(path);
    if (!target.allowed()) return target.refusal;
    // The folder itself, not a link swapped in after the links were followed.
    const int fd = ::open(target.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that does not exist yet is allowed; any other open failure, such as a non-folder or
    // a link at the final name, is refused below.
    if (fd < 0 && errno == ENOENT) return {};
    struct stat st;
    const bool known = fd >= 0 && ::fstat(fd, &st) == 0;
    if (fd >= 0) ::close(fd);
    if (!known) return "“" + path + "”不是可以使用的文件夹，没有写入。";
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        return "“" + path + "”是其他用户建立的文件夹，他可以换掉放在里面的文件，为免用上别人的文件，没有写入。";
    }
    // Write access for others always refuses; group write is tolerated only for the user's own
    // single-user group.
    if ((st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && !IsTheUsersOwnGroup(st.st_gid))) {
        return "“" + path + "”是其他用户也可以写入的文件夹，他们可以换掉放在里面的文件，为免用上别人的文件，没有写入。";
    }
    return {};
}

std::string LibraryWriteRefusal(const std::string& edb_path) {
    const std::string memo = MemoFileName(edb_path);
    // The memo name is checked both as built and after ResolveNameCase; empty names are skipped
    // and the first refusal wins.
    for (const std::string& path : {edb_path, memo, ResolveNameCase(memo)}) {
        if (path.empty()) continue;
        WriteTarget target = ResolveWriteTarget(path);
        if (!target.allowed()) return target.refusal;
    }
    return {};
}

}  // namespace store
