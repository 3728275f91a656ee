#pragma once
// Whole-file reads and writes for the small text files both programs keep
// (settings, ini files, extracted pictures). Paths are file-system bytes
// (UTF-8 on Linux), not GBK.

#include <optional>
#include <string>
#include <string_view>

namespace store {

// The file's bytes, or nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file's content with `bytes` so that a reader sees either the
// old or the new content, never a mix: the bytes go to a new file beside the
// target, which is then renamed over it. A failure at any step leaves the
// old file untouched and removes the partial one. An existing file keeps its
// permission bits. A symbolic link of this user or root is followed and its
// target replaced; one of another user is not (link_guard.h), and nothing is
// written. On failure *cause (when given) says why, in UTF-8 for a box.
bool ReplaceFileContents(const std::string& path, std::string_view bytes,
                         std::string* cause = nullptr);

// Creates the file with `bytes` only when no file of that name exists.
// Returns true when the file exists afterwards (made here or before).
// A write that fails part-way removes what it made, so a truncated file never
// passes for a finished one.
bool CreateFileIfMissing(const std::string& path, std::string_view bytes);

// Creates the file new with `bytes`: false when a file or link of that name
// exists (nothing is written through it) or anything fails; a failed write
// removes what it made.
bool CreateNewFile(const std::string& path, std::string_view bytes);

// Creates or truncates the file and writes `bytes`; false on any failure.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

bool FileExists(const std::string& path);

}  // namespace store
