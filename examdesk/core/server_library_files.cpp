#include "core/server_library_files.h"

#include <filesystem>
#include <system_error>

#include "core/server_session.h"
#include "store/link_guard.h"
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
    // A refused link is found before either file changes, so the pair on
    // disk never mixes an old and a new half.
    for (const std::string& path : {saved.library_path, memo_path}) {
        const store::WriteTarget target = store::ResolveWriteTarget(path);
        if (!target.allowed()) {
            saved.error = target.refusal;
            return saved;
        }
    }
    if (store::ReplaceFileContents(saved.library_path, library.edb, &saved.error) &&
        store::ReplaceFileContents(memo_path, library.edt, &saved.error)) {
        saved.ok = true;
    }
    return saved;
}

}  // namespace examdesk
