#pragma once
// Files the engine makes beside a library for a while (a re-keyed copy, a
// backup, a packed copy) are named "<library>.<process id>.<n><suffix>", n
// counting up in the process. The folder may be shared with other users, so
// such a file is always made new: a file or link that already has the name
// (left behind by a crash, or planted) is never opened, replaced or written
// through; the next name is taken instead.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "store/file_seam.h"

namespace store {

// Creates a new sibling of `path`, open for reading and writing under
// `share`. *made gets its name. Errors other than a taken name end the
// attempt: the cause is returned and nothing is left behind.
FileError CreateSiblingFile(FileSystem& fs, const std::string& path, std::string_view suffix,
                            ShareMode share, std::unique_ptr<File>* file, std::string* made);

// Calls `create` with new sibling names of `path` while it answers
// kFileExists (the name was taken), for callers that make the file their
// own way; *made gets the last name tried.
FileError WithNewSiblingName(const std::string& path, std::string_view suffix, std::string* made,
                             const std::function<FileError(const std::string& name)>& create);

// Renames `path` to a sibling name that nothing has yet; *made gets it.
FileError RenameToSibling(FileSystem& fs, const std::string& path, std::string_view suffix,
                          std::string* made);

}  // namespace store
