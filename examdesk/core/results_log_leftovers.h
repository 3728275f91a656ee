#pragma once
// A writer that is killed while it writes the log's next contents beside it
// leaves "<log>.<pid>.<n>.new" behind, as big as the log. The next writer,
// holding the log's lock, clears those of its own user.

#include <string>

namespace examdesk {

// Removes each "<log_path>.<pid>.<n>.new" beside the log that is a regular
// file of this user, with one name, whose writer is gone: no process of that
// id lives, and nobody holds the lock that a writer keeps on its new file
// while it lives (a writer on another computer of a shared folder has an id
// that means nothing here; its lock still counts). Another user's file, a
// link or anything else is left alone. Call with the log's lock held, so
// that no writer of this program is making such a file meanwhile.
void RemoveLeftoverCopies(const std::string& log_path);

}  // namespace examdesk
