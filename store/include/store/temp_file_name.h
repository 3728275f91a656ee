#pragma once
// Names for the temporary files the programs write (pictures and attachments
// taken out of question HTML, pages, screen captures, a temporary bank).
// Unless a folder is given, names are drawn in the process's own temporary
// folder (process_temp_folder.h), which is removed when the program ends.

#include <optional>
#include <string>
#include <string_view>

namespace store {

// The system's temporary folder: $TMPDIR when set and not empty, else /tmp.
std::string TempFolder();

// folder (default TempFileFolder(), "/" added when missing) + lower-case
// hexadecimal number + ".tmp". The number is the installed clock's tick count
// plus a per-process counter that grows at every call; while a file of the
// name exists it grows by one. The file is not created.
std::string MakeTempFileName(std::string_view folder = {});

// A temporary name whose "tmp" is replaced by `extension` (without the dot;
// an empty one leaves the name ending in "."). Besides the ".tmp" name, the
// name with the extension must not exist either, so no earlier file is
// overwritten.
std::string MakeTempFileNameWithExtension(std::string_view extension,
                                          std::string_view folder = {});

// Creates a new temporary file named as MakeTempFileNameWithExtension says,
// holding `bytes`. It is made exclusively, never through a link (a name that
// was taken in the meantime makes it draw the next). Its path, or nullopt
// when it cannot be made.
std::optional<std::string> CreateTempFile(std::string_view extension, std::string_view bytes,
                                          std::string_view folder = {});

}  // namespace store
