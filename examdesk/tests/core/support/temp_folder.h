#pragma once
// Points $TMPDIR, the temporary folder of pages and extracted files, at
// another folder for one scope.

#include <string>

#include "store/scoped_env.h"

namespace examdesk::testing {

class TempFolderIs {
public:
    explicit TempFolderIs(const std::string& folder) : tmpdir_("TMPDIR", folder) {}

private:
    store::ScopedEnv tmpdir_;
};

}  // namespace examdesk::testing
