#pragma once
// Points $TMPDIR, the temporary folder of pages and extracted files, at
// another folder for one scope.

#include <cstdlib>
#include <optional>
#include <string>

namespace examdesk::testing {

class TempFolderIs {
public:
    explicit TempFolderIs(const std::string& folder) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempFolderIs() {
        if (old_) {
            setenv("TMPDIR", old_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    TempFolderIs(const TempFolderIs&) = delete;
    TempFolderIs& operator=(const TempFolderIs&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace examdesk::testing
