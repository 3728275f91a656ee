#pragma once
// A fresh folder for one test under $EXAM_TEST_TMP (else the system's
// temporary folder), and a whole-file read for checking what landed there.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace examdesk::testing {

inline std::string MakeScratchFolder(const std::string& prefix) {
    const char* base = getenv("EXAM_TEST_TMP");
    const std::filesystem::path root = base != nullptr ? std::filesystem::path(base)
                                                       : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / (prefix + "_XXXXXX")).string();
    return mkdtemp(pattern.data());
}

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace examdesk::testing
