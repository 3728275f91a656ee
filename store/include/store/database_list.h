#pragma once
// The open databases of a process, one of them current. The commands use
// one process-wide list (command_support.h); tests may make their own.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/file_seam.h"
#include "store/table_database.h"

namespace store {

class DatabaseList {
public:
    explicit DatabaseList(FileSystem& fs = DefaultFileSystem()) : fs_(&fs) {}
    ~DatabaseList() { CloseAll(); }
    DatabaseList(const DatabaseList&) = delete;
    DatabaseList& operator=(const DatabaseList&) = delete;

    struct OpenRequest {
        std::string path;
        std::string password;
        bool read_only = false;
        int32_t share = 0;  // 0 deny none, 1 deny read, 2 deny write, else exclusive
        std::string alias;
        std::vector<std::string> index_files;
    };

    // Empty path -3; ".EDB" added to a name without extension; the full
    // path of an open database (ASCII case ignored) -38; else the new
    // database opens and becomes current. A failure changes nothing.
    int32_t Open(const OpenRequest& request);

    // The newest database whose alias, else file title, else full path
    // equals the name (ASCII case ignored), else whose file is the one the
    // name leads to, however it is spelt (relative, "./", "..", a link: the
    // same device and inode); -1 for none or an empty name.
    int32_t Find(std::string_view name) const;
    // Makes the named database current; -66 when none matches.
    int32_t Select(std::string_view name);

    // The named database, or the current one for an empty name; an unknown
    // name does nothing.
    void CloseNamed(std::string_view name);
    // Index -1: the current one; an index outside the list does nothing.
    // Closing the current database leaves none current; closing one before
    // it keeps the same one current.
    void CloseAt(int32_t index);
    void CloseAll();

    int32_t size() const { return static_cast<int32_t>(databases_.size()); }
    TableDatabase* At(int32_t index);
    // Null when none is current.
    TableDatabase* Current() { return At(current_); }
    int32_t current_index() const { return current_; }
    void set_current_index(int32_t index) { current_ = index; }

    FileSystem& file_system() { return *fs_; }
    // For tests: opens after this go through fs (one that fails on cue).
    void set_file_system(FileSystem& fs) { fs_ = &fs; }

private:
    FileSystem* fs_;
    std::vector<std::unique_ptr<TableDatabase>> databases_;
    int32_t current_ = -1;
};

}  // namespace store
