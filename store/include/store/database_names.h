#pragma once
// Names in the exam-library engine. Field names and aliases are GBK and
// compare ignoring the case of ASCII letters, double-byte characters as they
// are. File names are paths of the file system (UTF-8 on Linux, "/" as
// separator) and compare ignoring ASCII case too, as the libraries come from
// a system that ignores it.

#include <string>
#include <string_view>

#include "store/gbk_case.h"  // EqualIgnoringAsciiCaseGbk for field names and aliases

namespace store {

// The name rule of fields and aliases (GBK): not empty; not starting with
// an ASCII or full-width digit; only ASCII letters, digits and "_", and
// double-byte full-width digits, letters and low line, characters with lead
// byte 0x81..0xA0 or 0xAA..0xFE, kana and 0xA960. Length is checked apart.
bool IsValidName(std::string_view gbk_name);

// Byte strings (paths, hexadecimal texts) equal ignoring ASCII case.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// "." + extension appended to a name without extension (no "." after the
// last "/"), the extension alone to one ending in "."; others unchanged.
std::string WithDefaultExtension(std::string_view name, std::string_view extension);

// ".EDB" appended to a name without extension, "EDB" to one ending in ".".
std::string DatabaseFileName(std::string_view name);

// The memo companion: the extension (from the last "." after the last "/")
// replaced by ".EDT", or ".EDT" appended when there is none.
std::string MemoFileName(std::string_view database_file);

// The file name without folder and extension: /x/lib.edb -> lib.
std::string FileTitle(std::string_view path);

// The folder part of a path including its last "/", or "" when none.
std::string FolderOf(std::string_view path);

// An absolute, lexically normal path (relative to the working folder).
std::string FullPath(std::string_view path);

// The path itself when it exists; otherwise the sibling whose name equals
// its last part ignoring ASCII case (a library copied from a system that
// ignores case may be lib.edb + lib.edt); otherwise the path unchanged.
std::string ResolveNameCase(const std::string& path);

}  // namespace store
