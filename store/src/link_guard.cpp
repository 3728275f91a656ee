#include "store/link_guard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>
#include <vector>

#include "store/database_names.h"

namespace store {
namespace {

// As many links in a row as the kernel itself follows.
constexpr int kMaxLinksInChain = 40;

std::optional<std::string> ReadLink(const std::string& path) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
        buffer.resize(buffer.size() * 2);
    }
}

thread_local std::optional<std::string> t_link_refusal;

}  // namespace

std::string SwappedNameRefusal(const std::string& path) {
    return "“" + path + "”在检查之后换成了另一个文件（可能是其他用户建立的链接），为免改写别人的文件，没有写入。";
}

void NoteLinkRefusal(std::string refusal) { t_link_refusal = std::move(refusal); }

std::optional<std::string> TakeLinkRefusal() { return std::exchange(t_link_refusal, std::nullopt); }

WriteTarget ResolveWriteTarget(const std::string& path) {
    WriteTarget target{path, {}};
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(target.path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            target.refusal = "“" + path + "”是其他用户建立的链接，为免改写别人的文件，没有写入。";
            return target;
        }
        const std::optional<std::string> points_to = ReadLink(target.path);
        if (!points_to || links >= kMaxLinksInChain) {
            target.refusal = "“" + path + "”的链接无法读取或层数过多，没有写入。";
            return target;
        }
        target.path = !points_to->empty() && points_to->front() == '/'
                          ? *points_to
                          : FolderOf(target.path) + *points_to;
    }
}

std::string LibraryWriteRefusal(const std::string& edb_path) {
    const std::string memo = MemoFileName(edb_path);
    for (const std::string& path : {edb_path, memo, ResolveNameCase(memo)}) {
        if (path.empty()) continue;
        WriteTarget target = ResolveWriteTarget(path);
        if (!target.allowed()) return target.refusal;
    }
    return {};
}

}  // namespace store
