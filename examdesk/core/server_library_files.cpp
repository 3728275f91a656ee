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
    // The program folder may be shared: a "ksdata" that another user made a
    // link to a folder of his own would have the library written there.
    const store::WriteTarget reached = store::ResolveWriteTarget(folder.string());
    if (!reached.allowed()) {
        saved.error = reached.refusal;
        return saved;
    }
    const fs::path written_folder = reached.path;
    std::error_code error;
    if (!fs::is_directory(written_folder, error)) {
        fs::create_directory(written_folder, error);
        if (error) {
            saved.error = folder.string() + ": " + error.message();
            return saved;
        }
    }
    const std::string library_file = (written_folder / kReceivedLibraryName).string();
    const std::string memo_file = (written_folder / kReceivedMemoName).string();
    // A refused link is found before either file changes, so the pair on
    // disk never mixes an old and a new half.
    for (const std::string& path : {library_file, memo_file}) {
        const store::WriteTarget target = store::ResolveWriteTarget(path);
        if (!target.allowed()) {
            saved.error = target.refusal;
            return saved;
        }
    }
    if (store::ReplaceFileContents(library_file, library.edb, &saved.error) &&
        store::ReplaceFileContents(memo_file, library.edt, &saved.error)) {
        saved.ok = true;
    }
    return saved;
}

}  // namespace examdesk
