/*
 * Provides name and path helpers for libraries. IsValidName walks a name one GBK character at a
 * time and accepts only letters, digits, underscore and certain double-byte characters, with no
 * digit first. The extension helpers derive the .EDB and .EDT names, and FileTitle and FolderOf
 * split a path at its last slash. FullPath makes a path absolute and normalised. ResolveNameCase
 * swaps the last path component for an existing spelling that differs only in ASCII case.
 */
#include "store/database_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "store/gbk_chars.h"

namespace store {
namespace {

uint8_t Byte(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

bool IsAsciiLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// Only a-z is folded; bytes 0x80 and above stay as they are.
uint8_t FoldAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }

bool IsFullWidthDigit(uint8_t lead, uint8_t trail) {
    return lead == 0xA3 && trail >= 0xB0 && trail <= 0xB9;
}

bool IsNameDoubleByte(uint8_t lead, uint8_t trail) {
    // Only the listed ranges are accepted. For a lead in 0x81–0xA0 or 0xAA–0xFE, any trail byte is
    // accepted.
    if (lead == 0xA3) {
        return (trail >= 0xB0 && trail <= 0xB9) || (trail >= 0xC1 && trail <= 0xDA) ||
               (trail >= 0xE1 && trail <= 0xFA) || trail == 0xDF;
    }
    if ((lead >= 0x81 && lead <= 0xA0) || (lead >= 0xAA && lead <= 0xFE)) return true;
    if (lead == 0xA4) return trail >= 0xA1 && trail <= 0xF3;
    if (lead == 0xA5) return trail >= 0xA1 && trail <= 0xF6;
    return lead == 0xA9 && trail == 0x60;
}

size_t LastSlash(std::string_view path) { return path.rfind('/'); }

// Position of the extension's "." or npos when the last part has none.
size_t ExtensionDot(std::string_view path) {
    // A dot that comes before the last slash belongs to a folder: for "a.b/c" the dot is at 1 and
    // the slash at 3, giving npos.
    const size_t dot = path.rfind('.');
    const size_t slash = LastSlash(path);
    if (dot == std::string_view::npos) return dot;
    if (slash != std::string_view::npos && dot < slash) return std::string_view::npos;
    return dot;
}

}  // namespace

bool IsValidName(std::string_view name) {
    if (name.empty()) return false;
    // i advances by one or two bytes, depending on the length of the character that starts at i.
    for (size_t i = 0; i < name.size();) {
        const uint8_t c = Byte(name, i);
        if (GbkCharLength(name, i) == 1) {
            // 0x80, 0xFF and a lead byte without its trail are no name characters.
            if (c >= 0x80 || (i == 0 && IsAsciiDigit(c))) return false;
            if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_') return false;
            ++i;
            continue;
        }
        const uint8_t trail = Byte(name, i + 1);
        // A full-width digit cannot start a name either.
        if (i == 0 && IsFullWidthDigit(c, trail)) return false;
        if (!IsNameDoubleByte(c, trail)) return false;
        i += 2;
    }
    return true;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Lengths must match first; then each byte pair is compared with ASCII letters folded.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAscii(uint8_t(x)) == FoldAscii(uint8_t(y));
           });
}

std::string WithDefaultExtension(std::string_view name, std::string_view extension) {
    std::string result(name);
    const size_t dot = ExtensionDot(name);
    // "data" and "data." both become "data.EDB", and "data.txt" is left unchanged.
    if (dot == std::string_view::npos) {
        result += ".";
        result += extension;
    } else if (dot + 1 == name.size()) {
        result += extension;
    }
    return result;
}

std::string DatabaseFileName(std::string_view name) { return WithDefaultExtension(name, "EDB"); }

std::string MemoFileName(std::string_view database_file) {
    const size_t dot = ExtensionDot(database_file);
    // "dir/a.EDB" becomes "dir/a.EDT". With no extension, substr takes the whole path and ".EDT"
    // is appended.
    return std::string(database_file.substr(0, dot)) + ".EDT";
}

std::string FileTitle(std::string_view path) {
    const size_t slash = LastSlash(path);
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The last dot of the last component is used, so "a.b.c" gives "a.b".
    const size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string FolderOf(std::string_view path) {
    const size_t slash = LastSlash(path);
    // Keeps the trailing slash, so FolderOf(p) + name rebuilds the path.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FullPath(std::string_view path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
    // If absolute() fails, the given path is still normalised.
    if (ec) p = std::filesystem::path(path);
    return p.lexically_normal().string();
}

std::string ResolveNameCase(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A path that exists is kept. Otherwise only the last component is matched, and the folder
    // part is used as written.
    if (fs::exists(fs::path(path), ec)) return path;
    const std::string folder = FolderOf(path);
    const std::string name = path.substr(folder.size());
    std::vector<std::string> matches;
    // A directory error ends the search quietly with whatever matches were found.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (EqualIgnoringAsciiCase(candidate, name)) matches.push_back(candidate);
    }
    if (matches.empty()) return path;
    // Several spellings of one name: take a fixed one, not the directory order.
    std::sort(matches.begin(), matches.end());
    return folder + matches.front();
}

}  // namespace store
