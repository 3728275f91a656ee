#pragma once
// Who may write the results log, kept when the log is replaced and opened to
// the class when a program makes it: a whole class writes one log, so a new
// file in its place must let in everyone the old one let in.

#include <string>

namespace examdesk {

// Gives the open file `to` the owner, group, permission bits and access
// list (the POSIX ACL) of the open file `from`. True when `to` then carries
// each of them exactly; false where this user may not give them (another
// user's log, a group the user is not in, an access list the file system
// does not take), and the caller must not put `to` in the place of `from`.
bool CarryAccess(int from, int to);

// A log made new in `folder`: where others may write the folder (its group,
// or everyone), they may read and write the log too, whatever the creator's
// umask, so that they can add their lines in place. The group's rights go
// with the folder's group only: the log takes that group where the creator
// may give it. Best effort: a log that stays closed is reported to the
// classmate who cannot write it.
void OpenToFolderWriters(int fd, const std::string& folder);

}  // namespace examdesk
