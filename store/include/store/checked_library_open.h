#pragma once
// Opening an exam library for writing in a folder that others may write.
// The names are checked first (link_guard.h), then the engine opens them by
// name: two looks at names that another user may swap with a link of his
// between them, back and forth as fast as he likes. The engine's own open
// follows no link it is not allowed to; this confirms on top that the files
// it opened are the very files that were checked, so that nothing is
// written to a file that took their place in between.

#include <string>

#include "store/commands.h"

namespace store {

struct CheckedLibraryOpen {
    bool opened = false;
    // Why the library was refused when a link or a swapped name is the cause
    // (UTF-8, for the box that reports links; it names the file). Empty on
    // success, and when the engine's open failed for a reason of its own,
    // which LastDatabaseError then holds.
    std::string refusal;
};

// OpenDatabase(edb_path, options) for writing (options.read_only is
// ignored), made the current database on success. Refused, and nothing
// left open, when the .edb or its memo file is another user's link, or when
// the files opened are not those that the names reached at the check.
CheckedLibraryOpen OpenLibraryAsChecked(const std::string& edb_path,
                                        OpenDatabaseOptions options = {});

}  // namespace store
