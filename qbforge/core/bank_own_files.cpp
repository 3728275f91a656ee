/*
 * Recognises a bank's own side files by name and reads the super-journal name that a rollback
 * journal records. IsOwnFileOf and IsSuperJournalOf treat the database path as a plain string
 * prefix and look only at the text after it. SuperJournalNamedBy opens the journal without
 * following links or blocking, checks the record at its tail and returns the name that record
 * holds. It tells an unreadable journal (nullopt) apart from one that names nothing (empty).
 */
#include "core/bank_own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace qbforge {
namespace {

// The rollback journal's magic, which also closes its super-journal record.
constexpr std::array<unsigned char, 8> kJournalMagic = {0xd9, 0xd5, 0x05, 0xf9,
                                                        0x20, 0xa1, 0x63, 0xd7};
// At the journal's end: the name's length and checksum (big-endian), then
// the magic.
constexpr size_t kSuperRecordTail = 16;

// Reads the four bytes most significant first; for example 00 00 00 2a gives 42.
uint32_t BigEndian32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// pread may return fewer bytes than asked, so it loops; end of file (0) or an error (-1) fails.
bool ReadAt(int fd, void* buffer, size_t n, off_t offset) {
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, static_cast<char*>(buffer) + done, n - done, offset + off_t(done));
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

}  // namespace

bool IsSuperJournalOf(std::string_view path, std::string_view database) {
    constexpr std::string_view kMark = "-mj";
    // The path must be longer than the database name plus "-mj", so at least one digit has to
    // follow.
    if (path.size() <= database.size() + kMark.size() || path.substr(0, database.size()) != database ||
        path.substr(database.size(), kMark.size()) != kMark) {
        return false;
    }
    for (char c : path.substr(database.size() + kMark.size())) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool IsOwnFileOf(std::string_view path, std::string_view database) {
    // An empty database name is refused, since every path would otherwise start with it.
    if (database.empty() || path.substr(0, database.size()) != database) return false;
    const std::string_view suffix = path.substr(database.size());
    // An empty suffix means the path is the database file itself.
    return suffix.empty() || suffix == "-journal" || suffix == "-wal" || suffix == "-shm" ||
           IsSuperJournalOf(path, database);
}

std::optional<std::string> SuperJournalNamedBy(const std::string& journal_path, size_t longest_name) {
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; the fstat below then turns
    // the pipe away.
    const int fd = ::open(journal_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const off_t size = st.st_size;
    // A journal shorter than the tail holds no record, which is no read error, so the result is
    // empty.
    if (size < off_t(kSuperRecordTail)) return std::string();
    unsigned char tail[kSuperRecordTail];
    if (!ReadAt(fd, tail, sizeof tail, size - off_t(kSuperRecordTail))) return std::nullopt;
    const uint32_t length = BigEndian32(tail);
    uint32_t checksum = BigEndian32(tail + 4);
    // The length must be nonzero, within `longest_name`, and fit in the bytes before the tail.
    if (std::memcmp(tail + 8, kJournalMagic.data(), kJournalMagic.size()) != 0 || length == 0 ||
        length > longest_name || off_t(length) > size - off_t(kSuperRecordTail)) {
        return std::string();
    }
    std::string name(length, '\0');
    if (!ReadAt(fd, name.data(), length, size - off_t(kSuperRecordTail) - off_t(length))) {
        return std::nullopt;
    }
    // SQLite sums the name's bytes as its own char type; a name whose sum
    // does not hold is taken as none.
    for (char c : name) checksum -= static_cast<uint32_t>(c);
    if (checksum != 0) return std::string();
    // SQLite uses the name as a C string.
    return name.substr(0, name.find('\0'));
}

}  // namespace qbforge
