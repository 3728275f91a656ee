#pragma once
// A fresh folder for one test, under $EXAM_TEST_TMP when set (else the
// system's temporary folder), removed with everything in it at the end.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace store::testing {

class ScratchFolder {
public:
    ScratchFolder() {
        const char* root = std::getenv("EXAM_TEST_TMP");
        std::filesystem::path base = root && *root ? root : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(base);
        std::string pattern = (base / "store-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace store::testing
