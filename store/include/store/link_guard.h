#pragma once
// Program folders and temporary folders may be shared with other users, who
// can plant symbolic links there. Two rules keep a write from landing in a
// file that another user chose:
//
// - A file made for the program's own use (a re-keyed or packed copy, a
//   backup, a temporary file) is created new, never through a link:
//   kNewFileFlags, and another name when the name is taken.
// - A file the program replaces or appends to (a received library, the
//   results log, settings) is reached through symbolic links only when each
//   link belongs to this user or to root, so the user's own links and those
//   an administrator set up keep working. A folder the program makes or
//   takes in a shared place (the received library's) is held to the same
//   rule, and is the user's own (or root's) and closed to other writers:
//   WriteFolderRefusal.

#include <fcntl.h>

#include <optional>
#include <string>

namespace store {

// For open(): the file is created here, or the open fails with EEXIST; a
// link of that name is never followed.
inline constexpr int kNewFileFlags = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

struct WriteTarget {
    // The file a write to the path reaches: the path itself when it is no
    // link, else the end of its chain of links. Meaningful when allowed().
    std::string path;
    // Why the write must not go ahead (UTF-8, for the user's box); empty
    // when it may.
    std::string refusal;

    bool allowed() const { return refusal.empty(); }
};

// Follows the links at the end of `path` (a link to a link is followed
// too) while each belongs to this user or to root. A path that does not
// exist yet is allowed as it is. The caller opens or renames onto
// target.path without following links (O_NOFOLLOW, rename), so that a link
// planted after this check is not followed either.
WriteTarget ResolveWriteTarget(const std::string& path);

// Why a write did not go ahead when the file at `path` was found to be
// another one than at its check, or a link put there since (UTF-8).
std::string SwappedNameRefusal(const std::string& path);

// A write open that a link made fail (ResolveWriteTarget's refusal, or a
// link that took the file's place after it) notes why, per thread, so that
// the program can show that instead of a bare "access denied". The last
// one is taken, and forgotten, by TakeLinkRefusal.
void NoteLinkRefusal(std::string refusal);
std::optional<std::string> TakeLinkRefusal();

// Why the folder `path`, taken from a place that others may write, may not
// hold the files the program writes there (UTF-8, for the user's box; it
// names the folder): it is another user's link, or the folder it reaches
// belongs to someone other than this user or root, or others may write
// into it (the group too, unless the group is the user's own alone), so
// that they could replace what is written there. Empty when it may, and
// when there is no folder yet: the caller makes it, for the user alone,
// and asks again.
std::string WriteFolderRefusal(const std::string& path);

// Why the exam library `edb_path` may not be created, appended to or changed
// (UTF-8, for the user's box): its .edb, or its memo file under any case of
// the name that the engine would open, is a link of another user. Empty
// when both may be written.
std::string LibraryWriteRefusal(const std::string& edb_path);

}  // namespace store
