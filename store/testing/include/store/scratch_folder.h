#pragma once
// A fresh folder for one test, under $EXAM_TEST_TMP when set (else the
// system's temporary folder), removed with everything in it when the test
// ends. A test that must keep a file for people to look at writes it
// elsewhere (the build's artifacts folder), not here.

#include <string>
#include <string_view>

namespace store::testing {

// The folder that scratch folders are made in ($EXAM_TEST_TMP or the
// system's temporary folder); created when missing.
std::string ScratchRoot();

// Sets $EXAM_TEST_TMP to the build's own scratch root unless the caller set
// it already. The test mains call it first, so that an executable run by hand
// and one run by CTest work in the same place, and a caller's folder wins.
void UseBuildScratchRootUnlessSet();

class ScratchFolder {
public:
    // The folder's name starts with `prefix`, so a leftover tells whose it is.
    explicit ScratchFolder(std::string_view prefix = "scratch");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string Path(std::string_view name) const { return path_ + "/" + std::string(name); }
    std::string operator/(std::string_view name) const { return Path(name); }

private:
    std::string path_;
};

}  // namespace store::testing
