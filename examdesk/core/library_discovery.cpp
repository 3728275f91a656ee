/*
 * Builds the start window's rows. DiscoverLibraries writes server.ini from its template when
 * missing, reads the server address, adds its entry when the address is not empty, and then lists
 * the folder's library files; dropped files become rows through DroppedLibraries alone. Paths are
 * joined to their folder through FolderPrefix so that exactly one slash separates them.
 */
#include "core/library_discovery.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "store/gbk.h"
#include "store/ini_file.h"
#include "store/whole_file.h"

namespace examdesk {
namespace {

// ASCII only: the bytes of multi-byte GBK or UTF-8 characters pass unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The characters a path is compared by. Dropped paths are UTF-8, so the last
// four characters of a path ending in ".edb" are its last four bytes; a path
// ending in a multi-byte character never ends in one of the extensions.
bool EndsWithExtensionOf(std::string_view path, std::string_view upper_extension) {
    if (path.size() < upper_extension.size()) return false;
    const std::string_view tail = path.substr(path.size() - upper_extension.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        // The extension is passed upper-cased, so only the path's side needs folding: "x.edb"
        // matches ".EDB".
        if (UpperAscii(tail[i]) != upper_extension[i]) return false;
    }
    return true;
}

std::string FolderPrefix(const std::string& folder) {
    std::string prefix = folder + "/";
    // A folder that already ends in "/" gives a single one.
    for (size_t at = prefix.find("//"); at != std::string::npos; at = prefix.find("//", at)) {
        prefix.erase(at, 1);
    }
    return prefix;
}

}  // namespace

const std::string& ServerIniTemplate() {
    static const std::string text = store::gbk(
        "[服务器设置]\r\n"
        ";服务器IP地址：留空或不设置，则搜索当前文件夹下题库，否则将接收指定ip地址的数据。"
        "设置错误后启动时有延迟。形如xx.xx.xx.xx的样式或用计算机名。\r\n"
        "服务器ip地址=");
    return text;
}

std::string ServerIniPath(const std::string& program_folder) {
    // Built from FolderPrefix, so "dir/" and "dir" give the same path.
    return FolderPrefix(program_folder) + kServerIniName;
}

void EnsureServerIni(const std::string& program_folder) {
    store::CreateFileIfMissing(ServerIniPath(program_folder), ServerIniTemplate());
}

std::string ReadServerAddress(const std::string& program_folder) {
    return store::ReadIniString(ServerIniPath(program_folder), store::gbk(kServerSection),
                                store::gbk(kServerAddressKey), "");
}

LibraryEntry ServerEntry(std::string_view address_gbk) {
    return {"从服务器取数据(" + store::GbkToUtf8(address_gbk) + ")", kServerEntryData};
}

bool HasLibraryExtension(std::string_view file_name) {
    const size_t dot = file_name.rfind('.');
    const std::string_view extension =
        dot == std::string_view::npos ? file_name : file_name.substr(dot + 1);
    if (extension.size() != 3) return false;
    return LowerAscii(extension[0]) == 'e' && LowerAscii(extension[1]) == 'd' &&
           LowerAscii(extension[2]) == 'b';
}

std::vector<LibraryEntry> FolderLibraries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be read, or an error while iterating, ends the listing with what was
    // gathered so far; an entry whose type cannot be read is skipped.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code type_error;
        if (!it->is_regular_file(type_error)) continue;
        std::string name = it->path().filename().string();
        if (HasLibraryExtension(name)) names.push_back(std::move(name));
    }
    // Byte order of the UTF-8 names.
    std::sort(names.begin(), names.end());
    const std::string prefix = FolderPrefix(folder);
    std::vector<LibraryEntry> entries;
    for (const auto& name : names) entries.push_back({prefix + name, kLibraryEntryData});
    return entries;
}

std::vector<LibraryEntry> DroppedLibraries(std::string_view dropped_text) {
    std::vector<LibraryEntry> entries;
    size_t start = 0;
    // The <= lets a last path without a trailing CR LF be read; an empty text reads one empty path
    // and yields nothing.
    while (start <= dropped_text.size()) {
        size_t end = dropped_text.find("\r\n", start);
        if (end == std::string_view::npos) end = dropped_text.size();
        const std::string_view path = dropped_text.substr(start, end - start);
        if (EndsWithExtensionOf(path, ".EDB") || EndsWithExtensionOf(path, ".EDT")) {
            // The last four bytes are replaced, so "x.edt" becomes "x.EDB".
            entries.push_back({std::string(path.substr(0, path.size() - 4)) + ".EDB",
                               kLibraryEntryData});
        }
        // Steps past the CR LF; after the last path this passes the end and stops the loop.
        start = end + 2;
    }
    return entries;
}

std::vector<LibraryEntry> DiscoverLibraries(const std::string& program_folder) {
    EnsureServerIni(program_folder);
    std::vector<LibraryEntry> entries;
    const std::string address = ReadServerAddress(program_folder);
    if (!address.empty()) entries.push_back(ServerEntry(address));
    for (auto& entry : FolderLibraries(program_folder)) entries.push_back(std::move(entry));
    return entries;
}

}  // namespace examdesk
