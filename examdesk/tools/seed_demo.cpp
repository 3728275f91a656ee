// Seeds a folder with the demo exam library when it holds no library yet:
//   examdesk_demo_seed <folder>
// scripts/run uses it to show a working exam at the first start.
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo_library.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if (examdesk::demo::FolderHasLibrary(folder)) return 0;
    std::string error;
    if (!examdesk::demo::SeedDemoFolder(folder, error)) {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), error.c_str());
        return 1;
    }
    std::printf("demo exam library written to %s\n", folder.c_str());
    return 0;
}
