#pragma once
// Copying a file onto a name in a folder that other users may share: the
// copy never lands in a file that another user chose with a link.

#include <string>

#include "store/file_seam.h"

namespace store {

enum class CopyOutcome {
    kCopied,
    kExists,  // a new copy was asked for and a file or link has the name
    kFailed,
};

// Copies `from` to `to` with `from`'s permission bits.
// - replace false: `to` is created new; a file or link of the name is left
//   alone (kExists).
// - replace true: the copy is written to a new file beside `to` and renamed
//   over it, so `to` holds its old bytes or all of the new ones. Links at
//   `to` are followed only while they are this user's or root's
//   (link_guard.h); another user's link is refused and left as it is.
// On failure nothing of the copy is left and *cause says why (UTF-8, naming
// the file).
CopyOutcome CopyFileOnto(const std::string& from, const std::string& to, bool replace,
                         std::string* cause, FileSystem& fs = DefaultFileSystem());

}  // namespace store
