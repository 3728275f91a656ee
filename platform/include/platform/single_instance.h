#pragma once
// One running copy per program and user. The named mutex of the programs
// ("usb854" for qbforge, "usb756" for examdesk) is an exclusive flock on a
// lock file named after it; the kernel frees the lock when the process ends,
// however it ends, so a crashed first copy never blocks the next start.
// Qt-free.

#include <string>

namespace platform {

// true when another process holds the lock `mutex_name`. Otherwise this
// process now holds it (or already did) for the rest of its life, and false
// is returned; so is false when the lock file cannot be made at all, which
// counts as no other copy. The lock file is never handed to started
// programs.
bool IsAlreadyRunning(const std::string& mutex_name);

// The lock file of `mutex_name`, "<name>.lock", in a folder that only this
// user can write, so that no other user can hold the lock and keep the
// program from starting: $XDG_RUNTIME_DIR when that is set; else the
// folder "exam-locks-<uid>" in the temporary folder ($TMPDIR or /tmp), made
// here with mode 0700 and used only while it is a real folder of this user
// that nobody else may write; else the home folder ($HOME) under the same
// condition. Empty when there is no such folder. Characters that cannot
// stand in a file name become '_'.
std::string SingleInstanceLockPath(const std::string& mutex_name);

}  // namespace platform
