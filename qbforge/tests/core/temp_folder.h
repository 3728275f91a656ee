/*
 * mkdtemp picks a unique name under the chosen root, and the destructor removes the folder
 * recursively. Copying is deleted so two objects never remove the same folder. The inline helpers
 * read and write whole files in binary mode.
 */
#pragma once
// A fresh folder per test under EXAM_TEST_TMP (or the system's temporary
// folder), removed with its files when the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qbforge::testing {

class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("EXAM_TEST_TMP");
        std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "qbcore-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the pattern in place, so it is handed the string's
        // writable buffer.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads to the end of the file; a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qbforge::testing
