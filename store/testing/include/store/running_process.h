#pragma once
// Whether a process runs: for tests that end a process and look whether it
// is gone. A process that has ended but waits for its parent to take its
// status counts as gone.

#include <fstream>
#include <string>

namespace store::testing {

inline bool ProcessRuns(long long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state follows the name, which stands in parentheses and may hold any.
    const auto name_end = line.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= line.size()) return false;
    const char state = line[name_end + 2];
    return state != 'Z' && state != 'X';
}

}  // namespace store::testing
