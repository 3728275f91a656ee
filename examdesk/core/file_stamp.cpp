/*
 * Takes a file's stamp from stat, with times in whole nanoseconds, and withholds it while the file
 * was touched too recently. Anything but a regular file, or a failed stat or clock read, gives no
 * stamp.
 */
#include "core/file_stamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace examdesk {
namespace {

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), Nanoseconds(st.st_mtim),
                     Nanoseconds(st.st_ctim)};
}

std::optional<FileStamp> SettledStampOf(const std::string& path, std::chrono::seconds settled) {
    const std::optional<FileStamp> stamp = StampOf(path);
    timespec now{};
    if (!stamp || ::clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
    // Age from the later of the written and changed times: changed 1.5 s ago against 2 s settled
    // gives nothing.
    const int64_t age = Nanoseconds(now) - std::max(stamp->written_ns, stamp->changed_ns);
    if (age < std::chrono::nanoseconds(settled).count()) return std::nullopt;
    return stamp;
}

}  // namespace examdesk
