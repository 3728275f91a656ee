#pragma once
// Each running program keeps the temporary files it writes (pages, pictures
// and attachments taken out of questions, screen captures, temporary banks)
// in a folder of its own inside the system's temporary folder, named
// "<program>-<process id>-<six random characters>", so that they never pile
// up:
//
// - The program removes the folder when it ends.
// - While it runs, the folder is held under an exclusive lock (flock on the
//   folder itself). The kernel drops the lock when the process ends in any
//   way, so a folder whose lock can be taken belongs to a program that ended
//   without tidying up; the next start of a program of the same name removes
//   it. The files of a running instance are never touched, whatever its
//   process id, and nothing is looked at but folders of that exact name
//   pattern, owned by this user, that are real folders (no links).
// - Only a folder the program can show it made is ever removed: each is
//   given its kMadeMark file the moment it is made. A user's own folder that
//   merely fits the name ("examdesk-2024-backup") has none and stays.
// - A file handed to an outside program (a page opened in the browser) may
//   still be read after the program has ended. Handing a file out marks the
//   folder (its ".handed-out" file, touched at every hand-out): the folder
//   then stays when the program ends, and a later start removes it only once
//   nothing has been handed out of it for kHandedOutFilesKept.

#include <chrono>
#include <string>
#include <string_view>

namespace store {

inline constexpr std::chrono::hours kHandedOutFilesKept{24};
inline constexpr const char* kHandedOutMark = ".handed-out";
inline constexpr const char* kMadeMark = ".made-by-program";

// The process's folder for as long as the object lives; one per process
// (the programs make it first thing in main). While it lives, temporary
// names (temp_file_name.h) are drawn in it.
class ProcessTempFolder {
public:
    // Removes the stale folders of `program` in `parent` (default: the
    // system's temporary folder), then makes and locks this process's own.
    // When it cannot be made (a missing temporary folder), path() is empty
    // and temporary names stay in `parent` itself.
    explicit ProcessTempFolder(std::string_view program, std::string_view parent = {});
    // Removes the folder with everything in it, unless a file was handed out
    // of it; then it stays (unlocked) for a later start to remove.
    ~ProcessTempFolder();
    ProcessTempFolder(const ProcessTempFolder&) = delete;
    ProcessTempFolder& operator=(const ProcessTempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int lock_ = -1;
};

// Where this process's temporary files go: its ProcessTempFolder while one
// lives, else the system's temporary folder (TempFolder()).
std::string TempFileFolder();

// `path` (a file or folder of this process's temporary folder, or that
// folder itself) is being handed to an outside program: it is never removed
// by RemoveTempFile, and the folder outlives the program as said above.
// Paths outside the folder are ignored.
void MarkHandedOut(std::string_view path);

// Removes a temporary file of this process that is no longer needed. Only
// files inside the process's temporary folder that were not handed out are
// removed; true when the file was removed.
bool RemoveTempFile(std::string_view path);

// Removes the folders of `program` in `parent` whose owners have ended (see
// the top of this file); returns how many were removed.
int RemoveStaleTempFolders(std::string_view program, std::string_view parent,
                           std::chrono::seconds handed_out_kept = kHandedOutFilesKept);

}  // namespace store
