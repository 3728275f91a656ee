#include "core/bank_side_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qbforge {
namespace {

thread_local std::optional<SideFileRefusal> t_refusal;

bool TrustedOwner(uid_t owner, const std::string& database_path) {
    if (owner == 0 || owner == ::geteuid()) return true;
    struct stat database {};
    return !database_path.empty() && ::stat(database_path.c_str(), &database) == 0 &&
           owner == database.st_uid;
}

SideFileCheck Judge(const struct stat& st, const std::string& database_path) {
    if (S_ISLNK(st.st_mode)) return {SideFileState::kRefused, "是一个链接"};
    if (!S_ISREG(st.st_mode)) return {SideFileState::kRefused, "不是普通文件"};
    if (!TrustedOwner(st.st_uid, database_path)) {
        return {SideFileState::kRefused,
                "属于另一个用户（用户号" + std::to_string(st.st_uid) + "），不是题库主人的文件"};
    }
    return {SideFileState::kUsable, ""};
}

}  // namespace

SideFileCheck CheckSideFile(const std::string& side_path, const std::string& database_path) {
    // The open file is judged, not the name: what is looked at is what a
    // later open of the same name finds, as long as nobody but its owner can
    // remove it (a sticky folder), and a link is never followed.
    const int fd = ::open(side_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        const bool known = ::fstat(fd, &st) == 0;
        ::close(fd);
        if (!known) return {SideFileState::kRefused, "读不出它的主人"};
        return Judge(st, database_path);
    }
    const int error = errno;
    if (error == ENOENT) return {SideFileState::kAbsent, ""};
    // Unreadable, or a link (ELOOP): the name itself tells what it is.
    struct stat st {};
    if (::lstat(side_path.c_str(), &st) != 0) {
        return errno == ENOENT ? SideFileCheck{SideFileState::kAbsent, ""}
                               : SideFileCheck{SideFileState::kRefused, "读不出它的主人"};
    }
    // A trusted file that cannot be read is left to SQLite, which says so.
    return Judge(st, database_path);
}

void NoteSideFileRefusal(SideFileRefusal refusal) { t_refusal = std::move(refusal); }

std::optional<SideFileRefusal> TakeSideFileRefusal() { return std::exchange(t_refusal, std::nullopt); }

std::string SideFileRefusalText(const SideFileRefusal& refusal) {
    return "题库旁边的文件[" + refusal.path + "]" + refusal.reason +
           "，程序不使用它。请让它的主人或者管理员删除它，再打开题库。";
}

}  // namespace qbforge
