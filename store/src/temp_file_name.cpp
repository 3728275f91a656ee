/*
 * Picks unused temporary file names in a folder and creates such files. A start number, the
 * clock's millisecond tick count plus a process-wide call counter, is written in hex and counted
 * up until neither "<hex>.tmp" nor, when asked, "<hex>.<extension>" exists. CreateTempFile then
 * creates the file, drawing again when the name is taken first.
 */
#include "store/temp_file_name.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "store/clock.h"
#include "store/process_temp_folder.h"
#include "store/whole_file.h"

namespace store {
namespace {

// Added to the tick count so that calls within the same millisecond start from different numbers.
std::atomic<uint64_t> call_counter{0};

std::string FolderWithSlash(std::string_view folder) {
    std::string result = folder.empty() ? TempFileFolder() : std::string(folder);
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

// A file, folder or link of the name, even a link that leads nowhere.
bool NameTaken(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string Hex(uint64_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(number));
    return text;
}

// First free name from the next number on; `extension` is the one whose name
// is checked besides ".tmp" (nullptr: only ".tmp").
std::string FreeName(std::string_view folder, const std::string_view* extension) {
    const std::string prefix = FolderWithSlash(folder);
    // Ticks 1000 with counter 0 gives 1001, tried first as "3e9.tmp" in the folder.
    uint64_t number = CurrentClock().TickCountMs() + call_counter.fetch_add(1) + 1;
    for (;; ++number) {
        std::string base = prefix + Hex(number) + ".";
        if (NameTaken(base + "tmp")) continue;
        if (extension && NameTaken(base + std::string(*extension))) continue;
        // With an extension, that name is returned, but the matching .tmp name has to be free as
        // well.
        return extension ? base + std::string(*extension) : base + "tmp";
    }
}

}  // namespace

std::string TempFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

std::string MakeTempFileName(std::string_view folder) { return FreeName(folder, nullptr); }

std::string MakeTempFileNameWithExtension(std::string_view extension, std::string_view folder) {
    return FreeName(folder, &extension);
}

std::optional<std::string> CreateTempFile(std::string_view extension, std::string_view bytes,
                                          std::string_view folder) {
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = MakeTempFileNameWithExtension(extension, folder);
        if (CreateNewFile(name, bytes)) return name;
        // A name taken between the check and the create (EEXIST) draws the next one; any other
        // failure ends at once.
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace store
