#include "store/sibling_file.h"

#include <unistd.h>

#include <atomic>

namespace store {
namespace {

// Far more than a shared folder can hold by chance; a folder full of
// planted names fails the operation instead of looping.
constexpr int kNamesTried = 1000;

std::string NextSiblingName(const std::string& path, std::string_view suffix) {
    static std::atomic<unsigned> counter{0};
    return path + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) +
           std::string(suffix);
}

// Tries `attempt` on fresh names while the name it met was taken.
template <typename Attempt>
FileError WithFreshName(const std::string& path, std::string_view suffix, std::string* made,
                        Attempt attempt) {
    FileError e = FileError::kFileExists;
    for (int tried = 0; tried < kNamesTried && e == FileError::kFileExists; ++tried) {
        *made = NextSiblingName(path, suffix);
        e = attempt(*made);
    }
    return e;
}

}  // namespace

FileError CreateSiblingFile(FileSystem& fs, const std::string& path, std::string_view suffix,
                            ShareMode share, std::unique_ptr<File>* file, std::string* made) {
    return WithFreshName(path, suffix, made, [&](const std::string& name) {
        return fs.Open(name, FileAccess::kReadWrite, share, OpenDisposition::kCreateNew, file);
    });
}

FileError WithNewSiblingName(const std::string& path, std::string_view suffix, std::string* made,
                             const std::function<FileError(const std::string& name)>& create) {
    return WithFreshName(path, suffix, made, create);
}

FileError RenameToSibling(FileSystem& fs, const std::string& path, std::string_view suffix,
                          std::string* made) {
    return WithFreshName(path, suffix, made,
                         [&](const std::string& name) { return fs.RenameNoReplace(path, name); });
}

}  // namespace store
