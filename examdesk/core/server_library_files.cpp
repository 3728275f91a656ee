#include "core/server_library_files.h"

#include <filesystem>
#include <system_error>

#include "core/server_session.h"
#include "store/whole_file.h"

namespace examdesk {

SavedLibrary SaveReceivedLibrary(const std::string& program_folder, const ReceivedLibrary& library) {
    namespace fs = std::filesystem;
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
    const std::string memo_path = (folder / kReceivedMemoName).string();
    if (!store::ReplaceFileContents(saved.library_path, library.edb)) {
        saved.error = saved.library_path;
    } else if (!store::ReplaceFileContents(memo_path, library.edt)) {
        saved.error = memo_path;
    } else {
        saved.ok = true;
    }
    return saved;
}

}  // namespace examdesk
