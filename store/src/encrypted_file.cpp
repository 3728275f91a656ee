/*
 * Wraps a File so that bytes past a plain prefix are enciphered on write and deciphered on read,
 * using keys derived from a password. Reads use read_keys_ and writes use write_keys_; SetPassword
 * points both shared pointers at one CipherKeys. A password change copies the file through a
 * ReencipheredCopy: each chunk is read and deciphered from the source, enciphered under the new
 * password into a sibling file, and the copy is synced. CommitCopies then renames the copies over
 * the sources and moves the new handles and keys into the source objects.
 */
#include "store/encrypted_file.h"

#include <algorithm>

#include "store/database_error.h"
#include "store/file_locking.h"
#include "store/sibling_file.h"

namespace store {
namespace {

// Size of each read and write when Make rewrites a file.
constexpr size_t kRewriteChunk = 10240;
constexpr size_t kKeptWriteBuffer = 16384;

}  // namespace

int32_t EncryptedFile::Open(FileSystem& fs, const std::string& path, FileAccess access,
                            ShareMode share, OpenDisposition disposition) {
    // Closing first means that if the open fails, the object is left closed with empty-password
    // keys.
    Close();
    std::unique_ptr<File> file;
    const int32_t code = OpenFileWithRetry(fs, path, access, share, disposition, &file);
    if (code != dberr::kOk) return code;
    Adopt(fs, std::move(file), path, access, share);
    return dberr::kOk;
}

void EncryptedFile::Adopt(FileSystem& fs, std::unique_ptr<File> file, const std::string& path,
                          FileAccess access, ShareMode share) {
    fs_ = &fs;
    file_ = std::move(file);
    path_ = path;
    access_ = access;
    share_ = share;
    // A newly adopted file starts with keys from an empty password and no plain prefix.
    SetPassword({}, 0);
}

void EncryptedFile::Swap(EncryptedFile& other) {
    std::swap(fs_, other.fs_);
    std::swap(file_, other.file_);
    std::swap(path_, other.path_);
    std::swap(access_, other.access_);
    std::swap(share_, other.share_);
    std::swap(plain_prefix_, other.plain_prefix_);
    std::swap(read_keys_, other.read_keys_);
    std::swap(write_keys_, other.write_keys_);
}

void EncryptedFile::Close() {
    file_.reset();
    path_.clear();
    SetPassword({}, 0);
}

void EncryptedFile::SetPassword(std::string_view password, int32_t plain_prefix) {
    // A negative prefix counts as 0, so every byte goes through the cipher.
    plain_prefix_ = std::max(plain_prefix, 0);
    read_keys_ = std::make_shared<CipherKeys>(password);
    // Both pointers share one CipherKeys until CommitCopies assigns them.
    write_keys_ = read_keys_;
}

void EncryptedFile::CryptBlocks(int64_t offset, uint8_t* data, size_t n, bool write_pair) const {
    const CipherKeys& keys = write_pair ? *write_keys_ : *read_keys_;
    if (!keys.in_force()) return;
    // Bytes before the prefix stay unciphered. With a prefix of 512, a 100-byte span at offset 500
    // leaves 12 bytes as they are and ciphers 88 bytes from offset 512.
    if (offset < plain_prefix_) {
        const auto skip = static_cast<size_t>(std::min<int64_t>(n, plain_prefix_ - offset));
        data += skip;
        n -= skip;
        offset = plain_prefix_;
    }
    if (n > 0) keys.Crypt(offset, data, n);
}

FileError EncryptedFile::ReadAt(int64_t offset, void* buffer, size_t n, size_t* read) {
    FileError e = file_->ReadAt(offset, buffer, n, read);
    // Only the bytes actually read are deciphered, and only when the read succeeds.
    if (e == FileError::kNone) CryptBlocks(offset, static_cast<uint8_t*>(buffer), *read, false);
    return e;
}

FileError EncryptedFile::WriteAt(int64_t offset, const void* data, size_t n) {
    if (!write_keys_->in_force()) return file_->WriteAt(offset, data, n);
    // The caller's bytes stay as they are. Record and block writes reuse one
    // buffer; a large write gets its own, so the file does not keep it.
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> large;
    // A 16384-byte write goes through write_copy_, while a 16385-byte write goes through the local
    // vector, which is released on return.
    std::vector<uint8_t>& copy = n <= kKeptWriteBuffer ? write_copy_ : large;
    copy.assign(bytes, bytes + n);
    CryptBlocks(offset, copy.data(), n, true);
    return file_->WriteAt(offset, copy.data(), n);
}

bool EncryptedFile::ChangePassword(std::string_view new_password) {
    // A password that gives the same keys returns true without rewriting the file.
    if (write_keys_->SameAs(CipherKeys(new_password))) return true;
    ReencipheredCopy copy;
    if (!copy.Make(*this, new_password)) return false;
    return CommitCopies({{this, &copy}}) == FileError::kNone;
}

ReencipheredCopy::~ReencipheredCopy() { Discard(); }

void ReencipheredCopy::Discard() {
    // After a commit the temp path holds the live file, so it must not be removed.
    if (committed_ || !copy_.is_open()) return;
    const std::string path = copy_.path();
    FileSystem& fs = copy_.file_system();
    copy_.Close();
    fs.Remove(path);
}

bool ReencipheredCopy::Make(EncryptedFile& source, std::string_view new_password) {
    Discard();
    committed_ = false;
    // The source must be open for both reading and writing; otherwise nothing is created.
    if (!source.is_open() || source.access() != FileAccess::kReadWrite) return false;
    FileSystem& fs = source.file_system();
    std::string temp;
    std::unique_ptr<File> made;
    if (CreateSiblingFile(fs, source.path(), ".new", source.share(), &made, &temp) != FileError::kNone) {
        return false;
    }
    copy_.Adopt(fs, std::move(made), temp, FileAccess::kReadWrite, source.share());
    fs.CopyPermissions(source.path(), temp);
    // The copy keeps the source's plain prefix, so the same leading bytes stay unciphered.
    copy_.SetPassword(new_password, source.plain_prefix());

    std::vector<uint8_t> chunk(kRewriteChunk);
    int64_t position = 0;
    for (;;) {
        size_t got = 0;
        // Reading through source deciphers with the old keys, and writing through copy_ enciphers
        // with the new ones. A zero-byte read still issues a zero-length write.
        if (source.ReadAt(position, chunk.data(), chunk.size(), &got) != FileError::kNone ||
            copy_.WriteAt(position, chunk.data(), got) != FileError::kNone) {
            Discard();
            return false;
        }
        position += static_cast<int64_t>(got);
        // A short read ends the copy: a 20480-byte file takes reads of 10240, 10240 and 0 bytes.
        if (got < chunk.size()) break;
    }
    // Make reports success only after Sync on the copy succeeds, so CommitCopies renames a synced
    // file.
    if (copy_.raw().Sync() != FileError::kNone) {
        Discard();
        return false;
    }
    return true;
}

FileError CommitCopies(const std::vector<std::pair<EncryptedFile*, ReencipheredCopy*>>& pairs) {
    if (pairs.empty()) return FileError::kNone;
    FileSystem& fs = pairs.front().first->file_system();
    // Every file but the last keeps its old contents under a backup name
    // until the last one is in place; the last one is replaced in one rename.
    std::vector<std::string> backups;
    FileError failure = FileError::kNone;
    for (size_t k = 0; k < pairs.size() && failure == FileError::kNone; ++k) {
        EncryptedFile& source = *pairs[k].first;
        EncryptedFile& copy = pairs[k].second->copy_;
        const bool last = k + 1 == pairs.size();
        if (!last) {
            std::string backup;
            if ((failure = RenameToSibling(fs, source.path(), ".old", &backup)) != FileError::kNone) break;
            backups.push_back(backup);
        }
        if ((failure = fs.Rename(copy.path(), source.path())) != FileError::kNone) {
            if (!last) {
                // This file's original is put back at once and its backup dropped from the list,
                // so the rollback below restores only the earlier files.
                fs.Rename(backups.back(), source.path());
                backups.pop_back();
            }
            break;
        }
    }
    if (failure != FileError::kNone) {
        // backups[k] belongs to pairs[k], because exactly one backup is pushed for each earlier
        // pair, in order. They are restored last first.
        for (size_t k = backups.size(); k-- > 0;) fs.Rename(backups[k], pairs[k].first->path());
        return failure;
    }
    for (const std::string& backup : backups) fs.Remove(backup);
    for (const auto& [source, copy] : pairs) {
        EncryptedFile& fresh = copy->copy_;
        // The source takes over the copy's open handle and its new keys. Setting committed_ stops
        // the destructor from removing the path that now holds the live file.
        source->file_ = std::move(fresh.file_);
        source->read_keys_ = fresh.write_keys_;
        source->write_keys_ = fresh.write_keys_;
        copy->committed_ = true;
        fresh.Close();
    }
    return FileError::kNone;
}

}  // namespace store
