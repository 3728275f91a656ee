/*
 * Finds the folder the program works in and makes it the current folder. It uses an environment
 * variable when that is set and non-empty, and otherwise the folder of the running executable.
 */
#include "platform/program_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && exe.has_parent_path()) return exe.parent_path().string();
    // No /proc: the current folder is the best guess left.
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string(".") : current.string();
}

}  // namespace

std::string ProgramFolder() {
    const char* chosen = std::getenv(kProgramFolderVariable);
    if (chosen != nullptr && *chosen != '\0') {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(chosen, error);
        // When absolute fails, the variable's text is used unchanged.
        return WithoutTrailingSlash(error ? std::string(chosen) : absolute.string());
    }
    return ExecutableFolder();
}

// False when chdir fails, which leaves the current folder unchanged.
bool EnterProgramFolder() { return chdir(ProgramFolder().c_str()) == 0; }

}  // namespace platform
