#pragma once
// The file object under every exam-library file. With a password it
// enciphers what it writes and deciphers what it reads, behind a plain prefix
// that stays readable (the magic), with the key stream of cipher_keys.h: any
// range can be read or written in place, and each byte depends only on its
// offset and the password.
//
// Used by one thread at a time. Reading and writing go through ReadAt and
// WriteAt; locks go to raw().

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/cipher_keys.h"
#include "store/file_seam.h"

namespace store {

class EncryptedFile {
public:
    EncryptedFile() = default;
    EncryptedFile(const EncryptedFile&) = delete;
    EncryptedFile& operator=(const EncryptedFile&) = delete;
    // Exchanges everything, the open file included.
    void Swap(EncryptedFile& other);

    // Opens through OpenFileWithRetry; returns a result code. The new file
    // object is plain until SetPassword.
    int32_t Open(FileSystem& fs, const std::string& path, FileAccess access, ShareMode share,
                 OpenDisposition disposition);
    void Close();
    bool is_open() const { return file_ != nullptr; }

    const std::string& path() const { return path_; }
    FileAccess access() const { return access_; }
    ShareMode share() const { return share_; }
    FileSystem& file_system() const { return *fs_; }
    File& raw() { return *file_; }

    // Both key pairs from the password (none when empty), prefix bytes kept
    // plain (a negative prefix counts as 0).
    void SetPassword(std::string_view password, int32_t plain_prefix);
    int32_t plain_prefix() const { return plain_prefix_; }
    const CipherKeys& read_keys() const { return *read_keys_; }
    const CipherKeys& write_keys() const { return *write_keys_; }

    // Re-enciphers the whole file behind the prefix for the new password.
    // The same password does nothing. The new contents are written to a copy
    // beside the file that replaces it only when complete, so a failure
    // leaves the file and the keys as they were.
    bool ChangePassword(std::string_view new_password);

    FileError ReadAt(int64_t offset, void* buffer, size_t n, size_t* read);
    FileError WriteAt(int64_t offset, const void* data, size_t n);
    FileError Length(int64_t* length) { return file_->Length(length); }
    FileError SetLength(int64_t length) { return file_->SetLength(length); }

    // XORs n bytes that belong at offset with the read (or write) pair's key
    // stream, leaving bytes before the plain prefix as they are.
    void CryptBlocks(int64_t offset, uint8_t* data, size_t n, bool write_pair) const;

private:
    // Takes an open file as Open would have opened it.
    void Adopt(FileSystem& fs, std::unique_ptr<File> file, const std::string& path, FileAccess access,
               ShareMode share);

    friend class ReencipheredCopy;
    friend FileError CommitCopies(const std::vector<std::pair<EncryptedFile*, class ReencipheredCopy*>>&);

    FileSystem* fs_ = nullptr;
    std::unique_ptr<File> file_;
    std::string path_;
    FileAccess access_ = FileAccess::kRead;
    ShareMode share_ = ShareMode::kDenyNone;
    int32_t plain_prefix_ = 0;
    std::shared_ptr<const CipherKeys> read_keys_ = std::make_shared<CipherKeys>();
    std::shared_ptr<const CipherKeys> write_keys_ = read_keys_;
    // Room for the enciphered copy of a write, kept to spare an allocation
    // per record or block written.
    std::vector<uint8_t> write_copy_;
};

// The contents of an open file re-enciphered for another password, written
// to a new file beside it (same folder, so that a rename replaces the file).
// The copy is removed again unless committed.
class ReencipheredCopy {
public:
    ReencipheredCopy() = default;
    ~ReencipheredCopy();
    ReencipheredCopy(const ReencipheredCopy&) = delete;
    ReencipheredCopy& operator=(const ReencipheredCopy&) = delete;

    // Reads the source in chunks of 10240 bytes with its read keys and
    // writes them to the copy with the new password's keys; the copy is
    // opened with the source's access and sharing and synced. False (and
    // no copy) on any failure, also for a source opened read-only.
    bool Make(EncryptedFile& source, std::string_view new_password);

    // The copy, with the new keys in force, for writes before the commit.
    EncryptedFile& file() { return copy_; }

private:
    friend FileError CommitCopies(const std::vector<std::pair<EncryptedFile*, ReencipheredCopy*>>&);
    void Discard();

    EncryptedFile copy_;
    bool committed_ = false;
};

// Replaces every source file by its copy, all or none: on a failure the
// files that were already replaced get their old contents back. On success
// each source takes over its copy's open file and keys.
FileError CommitCopies(const std::vector<std::pair<EncryptedFile*, ReencipheredCopy*>>& pairs);

}  // namespace store
