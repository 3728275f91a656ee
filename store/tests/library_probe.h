/*
 * Reads a library's files straight through EncryptedFile with the password, without the engine, so
 * tests can check what was stored. ProbeLibrary decodes the header counts, finds where records
 * begin, then reads the first four bytes of each record as its serial. The memo file is read only
 * if it opens. The ok flag is set only when every read that was tried succeeded.
 */
#pragma once
// What a library holds on disk, read past the engine's commands: the header
// counts and every record's serial, deciphered with the library's password.

#include <cstdint>
#include <string>
#include <vector>

#include "store/byte_order.h"
#include "store/database_format.h"
#include "store/database_names.h"
#include "store/encrypted_file.h"

namespace store::testing {

struct LibraryProbe {
    bool ok = false;
    int32_t record_count = 0;
    int32_t next_serial = 0;
    int32_t record_size = 0;
    // Offset of record 0: the descriptor offset plus one descriptor per field.
    int64_t data_start = 0;
    int64_t file_length = 0;
    std::vector<int32_t> serials;  // record i's serial, for i < record count
    // The .EDT header, when there is one.
    int32_t memo_blocks = 0;
    int32_t memo_free = 0;
    int64_t memo_length = 0;
};

// Returns with ok false at the first failed open or read; fields filled before that keep their
// values.
inline LibraryProbe ProbeLibrary(const std::string& path, const std::string& password) {
    LibraryProbe probe;
    EncryptedFile file;
    if (file.Open(DefaultFileSystem(), path, FileAccess::kRead, ShareMode::kDenyNone,
                  OpenDisposition::kOpenExisting) != 0) {
        return probe;
    }
    file.SetPassword(password, format::kPlainPrefix);
    uint8_t header[format::kDescriptorsOffset];
    size_t got = 0;
    // The header is everything before the field descriptors, and a short read counts as a failure.
    if (file.ReadAt(0, header, sizeof header, &got) != FileError::kNone || got != sizeof header) {
        return probe;
    }
    probe.record_count = LoadI32(header + format::kRecordCountOffset);
    probe.next_serial = LoadI32(header + format::kNextSerialOffset);
    probe.record_size = LoadI32(header + format::kRecordSizeOffset);
    const int32_t fields = LoadI32(header + format::kFieldCountOffset);
    probe.data_start = format::kDescriptorsOffset + int64_t(format::kDescriptorSize) * fields;
    if (file.Length(&probe.file_length) != FileError::kNone) return probe;
    // Record i starts at data_start + i * record_size; with data_start 300 and record_size 100,
    // record 2's serial is read at offset 500.
    for (int32_t i = 0; i < probe.record_count; ++i) {
        uint8_t serial[4];
        if (file.ReadAt(probe.data_start + int64_t(i) * probe.record_size, serial, 4, &got) !=
                FileError::kNone ||
            got != 4) {
            return probe;
        }
        probe.serials.push_back(LoadI32(serial));
    }
    // A missing memo file leaves the memo fields at zero and keeps ok, but a memo file that opens
    // and then fails to read does not.
    EncryptedFile memo;
    if (memo.Open(DefaultFileSystem(), MemoFileName(path), FileAccess::kRead, ShareMode::kDenyNone,
                  OpenDisposition::kOpenExisting) == 0) {
        memo.SetPassword(password, format::kPlainPrefix);
        uint8_t memo_header[format::kMemoHeaderSize];
        if (memo.ReadAt(0, memo_header, sizeof memo_header, &got) != FileError::kNone ||
            got != sizeof memo_header || memo.Length(&probe.memo_length) != FileError::kNone) {
            return probe;
        }
        probe.memo_blocks = LoadI32(memo_header + format::kMemoBlockCountOffset);
        // The free count is the 32-bit value right after the block count.
        probe.memo_free = LoadI32(memo_header + format::kMemoBlockCountOffset + 4);
    }
    probe.ok = true;
    return probe;
}

}  // namespace store::testing
