#pragma once
// What the start window lists: the exam server named in server.ini, the exam
// libraries in the program's folder and libraries dropped onto the window.
// Every row has a text and an item data; 9999 marks the server entry, 0 a
// library. Row texts are UTF-8 (library paths are file-system bytes, which
// are UTF-8 here); server.ini itself is GBK.

#include <string>
#include <string_view>
#include <vector>

namespace examdesk {

inline constexpr int kServerEntryData = 9999;
inline constexpr int kLibraryEntryData = 0;

inline constexpr const char* kServerIniName = "server.ini";
inline constexpr const char* kServerSection = "服务器设置";
inline constexpr const char* kServerAddressKey = "服务器ip地址";

struct LibraryEntry {
    std::string text;
    int data = kLibraryEntryData;
    friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

// The 169 GBK bytes of a new server.ini: three lines joined by CR LF, no line
// break after the last one, whose empty value offers no server entry.
const std::string& ServerIniTemplate();

std::string ServerIniPath(const std::string& program_folder);

// Writes the template when no server.ini exists. A folder that cannot be
// written to is no error: the address then reads as empty.
void EnsureServerIni(const std::string& program_folder);

// ServerAddress: the key's value in GBK, "" when the file, section or key is
// missing.
std::string ReadServerAddress(const std::string& program_folder);

// "从服务器取数据(" + address + ")" for a GBK address.
LibraryEntry ServerEntry(std::string_view address_gbk);

// A file name is a library when the text after its last "." (the whole name
// when there is none), with A-Z lower-cased, is "edb": "a.EDB" and "edb" are,
// "a.edb.bak" is not.
bool HasLibraryExtension(std::string_view file_name);

// The regular files of the folder that are libraries, as full paths
// (folder + "/" + name, with one "/" between), sorted by name so that the
// list is the same on every start.
std::vector<LibraryEntry> FolderLibraries(const std::string& folder);

// The dropped paths, joined by CR LF as a drop delivers them, that end in
// ".edb" or ".edt" in any letter case, each as its ".EDB" path in drop order.
// Other paths are ignored; nothing is checked on disk.
std::vector<LibraryEntry> DroppedLibraries(std::string_view dropped_text);

// ListLibraries' rows: the server entry when server.ini names an address
// (the file is written from the template first when missing), then the
// folder's libraries.
std::vector<LibraryEntry> DiscoverLibraries(const std::string& program_folder);

}  // namespace examdesk
