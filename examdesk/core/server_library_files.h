#pragma once
// The exam library received from the exam server is kept as
// <program folder>/ksdata/net_ks.edb and net_ks.EDT.

#include <string>

#include "core/server_messages.h"

namespace examdesk {

struct SavedLibrary {
    bool ok = false;
    std::string library_path;  // the .edb, also on failure
    std::string error;         // what failed, for the student's box
};

// Creates ksdata when missing and writes both images, each replacing the
// file whole: it is written beside its target and renamed over it, so a
// failed write never leaves a cut-off library behind. Neither is written
// when either name is a link that another user made, nor when ksdata is not
// the student's own (or root's) or others may write into it: whoever could
// replace the library would set the student's paper (link_guard.h).
SavedLibrary SaveReceivedLibrary(const std::string& program_folder, const ReceivedLibrary& library);

}  // namespace examdesk
