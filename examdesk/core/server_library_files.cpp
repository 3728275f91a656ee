#include "core/server_library_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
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
    // Made for the student alone, whatever the umask: nobody else may then
    // put files in it.
    if (!fs::is_directory(written_folder, error) && ::mkdir(written_folder.c_str(), 0755) != 0 &&
        errno != EEXIST) {
        saved.error = folder.string() + ": " + std::strerror(errno);
        return saved;
    }
    // A folder someone else made first (or may write into) would let him
    // replace the library the student sits: refused as a link is.
    if (const std::string refusal = store::WriteFolderRefusal(folder.string()); !refusal.empty()) {
        saved.error = refusal;
        return saved;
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
