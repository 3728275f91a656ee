#pragma once
// What tells one state of a file from another, for work done ahead of the
// moment it is needed: the file the name reaches, its length, and when it
// was last written and changed. A file changed within the last seconds has
// no settled stamp: the file system keeps those times only to some
// milliseconds, so a change right behind the last one could leave them as
// they were.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace examdesk {

struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t written_ns = 0;
    int64_t changed_ns = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

inline constexpr std::chrono::seconds kStampSettledAfter{2};

// Nothing when the name reaches no file.
std::optional<FileStamp> StampOf(const std::string& path);
// Nothing also when the file changed less than `settled` ago.
std::optional<FileStamp> SettledStampOf(const std::string& path,
                                        std::chrono::seconds settled = kStampSettledAfter);

}  // namespace examdesk
