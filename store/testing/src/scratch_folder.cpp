/*
 * Picks the root for per-test folders, then makes a unique folder there and removes it with its
 * contents.
 */
#include "store/scratch_folder.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace store::testing {

std::string ScratchRoot() {
    const char* set = std::getenv("EXAM_TEST_TMP");
    // An empty $EXAM_TEST_TMP counts as unset.
    const std::filesystem::path root =
        set != nullptr && *set != '\0' ? std::filesystem::path(set) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    return root.string();
}

void UseBuildScratchRootUnlessSet() {
#ifdef EXAM_BUILD_TEST_TMP
    ::setenv("EXAM_TEST_TMP", EXAM_BUILD_TEST_TMP, /*overwrite=*/0);
#endif
}

ScratchFolder::ScratchFolder(std::string_view prefix) {
    std::string pattern = ScratchRoot() + "/" + std::string(prefix) + "-XXXXXX";
    // A test without its folder would write somewhere unknown: stop it here.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder in " + pattern);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // Removal errors are ignored so the destructor cannot throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace store::testing
