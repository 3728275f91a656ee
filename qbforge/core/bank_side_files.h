#pragma once
// The files SQLite keeps beside a database (`-journal`, `-wal`, `-shm`)
// decide what the database holds: a rollback journal found on opening is
// played back into the file, a WAL file is read as part of it. In a shared
// folder anyone may place such a file beside a teacher's bank (a journal
// taken from an edited copy rewrites every question when the bank opens).
// So a side file is used only when it is a plain file (not a link) that
// belongs to the database's owner, to this user or to root; any other is
// refused, and nothing is read from it or written to it.

#include <optional>
#include <string>

namespace qbforge {

enum class SideFileState {
    kAbsent,   // no file of that name
    kUsable,   // a plain file of an owner we trust
    kRefused,  // a link, no plain file, or another user's file
};

struct SideFileCheck {
    SideFileState state = SideFileState::kAbsent;
    // Why a refused file is not used (UTF-8, for the user's box).
    std::string reason;
};

// Looks at `side_path` without following a link and without blocking on a
// pipe; `database_path` names the database it belongs to ("" when not known,
// then only this user and root are trusted).
SideFileCheck CheckSideFile(const std::string& side_path, const std::string& database_path);

// A side file that was refused; the connection's next failure is its.
struct SideFileRefusal {
    std::string path;
    std::string reason;
};

// The last refusal on this thread, taken (and forgotten) by the caller.
void NoteSideFileRefusal(SideFileRefusal refusal);
std::optional<SideFileRefusal> TakeSideFileRefusal();

// "题库旁边的文件[<path>]<reason>。" with what the teacher can do (UTF-8).
std::string SideFileRefusalText(const SideFileRefusal& refusal);

}  // namespace qbforge
