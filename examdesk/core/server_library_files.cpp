#include "core/server_library_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/server_session.h"

namespace examdesk {
namespace {

namespace fs = std::filesystem;

// Empty on success, else the reason.
std::string WriteWholeFile(const fs::path& target, const std::string& bytes) {
    fs::path part = target;
    part += ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr) return std::strerror(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        const std::string reason = std::strerror(written ? errno : write_errno);
        std::error_code ignored;
        fs::remove(part, ignored);
        return reason;
    }
    std::error_code error;
    fs::rename(part, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return error.message();
    }
    return {};
}

}  // namespace

SavedLibrary SaveReceivedLibrary(const std::string& program_folder, const ReceivedLibrary& library) {
    const fs::path folder = fs::path(program_folder) / kReceivedLibraryFolder;
    SavedLibrary saved;
    saved.library_path = (folder / kReceivedLibraryName).string();
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        fs::create_directory(folder, error);
        if (error) {
            saved.error = folder.string() + ": " + error.message();
            return saved;
        }
    }
    const auto write = [&saved](const fs::path& path, const std::string& bytes) {
        const std::string reason = WriteWholeFile(path, bytes);
        if (!reason.empty()) saved.error = path.string() + ": " + reason;
        return reason.empty();
    };
    if (!write(saved.library_path, library.edb) || !write(folder / kReceivedMemoName, library.edt)) {
        return saved;
    }
    saved.ok = true;
    return saved;
}

}  // namespace examdesk
