#pragma once
// Ini files as both programs use them (server.ini, the exam settings file):
// GBK bytes in and out, with the semantics the programs were written against.
//
// Reading: a missing file, section or key gives the default. Section and key
// names are compared ignoring the case of ASCII letters. The first matching
// section, and within it the first matching key, counts. Names and values are
// trimmed of spaces and tabs; a value enclosed in a pair of matching double or
// single quotes loses them. Lines beginning with ";" are comments. A default
// loses its trailing spaces, as a value read from the file would.
//
// Writing: only the value of the key's existing line changes (everything up
// to and including its "=" stays); every other byte of the file, comments,
// CR LF and order included, is kept. A missing key is added after the last
// non-empty line of its section, a missing section at the end of the file, a
// missing file is created. New lines take the file's own line ending (CR LF
// for a new file). The file is replaced through a temporary file and a rename,
// so a failed write leaves the old content.
//
// Paths are file-system bytes; sections, keys and values are GBK.

#include <optional>
#include <string>
#include <string_view>

namespace store {

// The value of `key` in `section` of ini text, or nullopt when missing.
std::optional<std::string> FindIniValue(std::string_view ini_text, std::string_view section,
                                        std::string_view key);

// The ini text with `key` of `section` set to `value`; nullopt when the names
// or the value cannot be stored as one line (empty names, a line break, a
// "]" in the section name, a "=" in the key, a key that would read as a
// comment or a section).
std::optional<std::string> SetIniValue(std::string_view ini_text, std::string_view section,
                                       std::string_view key, std::string_view value);

std::string ReadIniString(const std::string& path, std::string_view section,
                          std::string_view key, std::string_view default_value = "");

// The integer read by the platform's rule (IniTextToInt); a missing or empty
// value gives the default.
int ReadIniInt(const std::string& path, std::string_view section, std::string_view key,
               int default_value);

// False when the value cannot be stored (see SetIniValue) or the file cannot
// be written; the file is then as it was.
bool WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);

// Text to integer as the platform converts it: leading white space, an
// optional sign, decimal digits up to the first non-digit. No digits give 0;
// digits beyond the 32-bit range wrap around as they do there.
int IniTextToInt(std::string_view text);

}  // namespace store
