#pragma once
// The program's folder, where the programs keep their libraries, server.ini,
// 成绩.csv and the wrong-question library. Qt-free.
//
// It is the folder named by the environment variable EXAM_PROGRAM_DIR when
// that is set and not empty (for installs whose executable folder is not
// writable, and for tests; a relative name counts from the current folder),
// else the folder of the running executable. The path is absolute, in the
// file system's encoding, without a trailing '/'.

#include <string>

namespace platform {

inline constexpr const char* kProgramFolderVariable = "EXAM_PROGRAM_DIR";

std::string ProgramFolder();

// Makes the program's folder the current folder, as the programs expect from
// their start on (names without a folder are found there). false when it
// cannot be entered; the current folder then stays.
bool EnterProgramFolder();

}  // namespace platform
