/*
 * Opens a table's .edb file together with its .EDT memo file and any index files, checks their
 * headers and repairs them where writable, then reads, appends and rewrites records while keeping
 * the indexes in step. Open builds every piece in locals and moves them into the members only when
 * all checks pass; Close resets them. Record access works with other openers through one-byte
 * locks on the record-count field and on each record's first byte, counted per offset in
 * byte_locks_. LockAll and UnlockAll nest a lock over the rest of the file. Password changes go
 * through re-enciphered copies that replace the files.
 */
#include "store/table_database.h"

#include <algorithm>
#include <cstring>

#include "store/byte_order.h"
#include "store/database_error.h"
#include "store/database_names.h"
#include "store/file_locking.h"
#include "store/index_file.h"
#include "store/memo_format.h"
#include "store/memo_store.h"
#include "store/password_unlock.h"

namespace store {
namespace {

// Passed as an offset to LockFileRange and kept in byte_locks_ to stand for a lock over the whole
// file rather than one byte.
constexpr int64_t kWholeFile = -1;
// Open refuses a request naming more index files than this with kTooManyIndexFiles.
constexpr int32_t kMaxIndexFiles = 10;
// Lowest lock retry time while the count byte is taken in ReadRecordCount and while records are
// held in ReadHeldRecordImages.
constexpr int32_t kCountLockWaitMs = 2000;

// Used where a failed operation must not look like success: if MapFileError gives kOk for e, the
// caller's own code is returned instead.
int32_t FileCode(FileError e, int32_t otherwise) {
    const int32_t code = MapFileError(e);
    return code == dberr::kOk ? otherwise : code;
}

// The code of a failed file operation; a success that read too little gets
// short_code.
int32_t ReadCode(FileError e, size_t got, size_t wanted, int32_t short_code) {
    // Example: no error and 3 of 8 bytes read gives short_code; no error and all 8 read gives kOk.
    if (e != FileError::kNone) return FileCode(e, short_code);
    return got < wanted ? short_code : dberr::kOk;
}

// With these share modes Open locks the whole .edb during its checks and byte locks are used
// afterwards. With any other mode, lock_all_depth_ starts at 1 and LockByte locks nothing.
bool IsWhole(ShareMode share) {
    return share == ShareMode::kDenyNone || share == ShareMode::kDenyWrite;
}

// Restores LockRetryTime on every path.
class RetryTimeAtLeast {
public:
    // Only raises the time. A saved 500 becomes 2000 for ms 2000, while a saved 5000 is left as it
    // is.
    explicit RetryTimeAtLeast(int32_t ms) : saved_(LockRetryTime()) {
        if (saved_ <= ms) SetLockRetryTime(ms);
    }
    // Puts back the time read at construction, whether or not it was raised.
    ~RetryTimeAtLeast() { SetLockRetryTime(saved_); }

private:
    int32_t saved_;
};

// Opens the .EDT and checks its header with the whole file locked; a block
// count beyond the file is repaired when writable.
int32_t OpenMemoFile(FileSystem& fs, const std::string& edb_path, FileAccess access,
                     ShareMode share, const std::string& password, int32_t version,
                     bool writable, EncryptedFile* edt) {
    // The memo file's name is derived from the .edb path and then matched to the case found on
    // disk.
    const std::string path = ResolveNameCase(MemoFileName(edb_path));
    // Any failure to open is reported as kMemoOpenFailed, not as the open's own code.
    if (edt->Open(fs, path, access, share, OpenDisposition::kOpenExisting) != dberr::kOk) {
        return dberr::kMemoOpenFailed;
    }
    edt->SetPassword(password, format::kPlainPrefix);
    // A nonzero code means the lock was not taken, so nothing is unlocked on this return.
    if (int32_t code = LockFileRange(edt->raw(), kWholeFile, true)) return code;
    // Run as a lambda so that every early return still reaches the unlock below.
    auto checks = [&]() -> int32_t {
        uint8_t bytes[format::kMemoHeaderSize];
        size_t got = 0;
        FileError e = edt->ReadAt(0, bytes, sizeof bytes, &got);
        if (e != FileError::kNone || got < sizeof bytes) return dberr::kMemoOpenFailed;
        MemoFileHeader header = MemoFileHeader::DecodeFrom(bytes);
        // block_count must be at least 1, and free_count and first_free must lie in [0,
        // block_count). For example, block_count 1 allows only free_count 0 and first_free 0.
        if (!header.HasMagic() || header.block_count < 1 || header.free_count < 0 ||
            header.free_count >= header.block_count || header.first_free < 0 ||
            header.first_free >= header.block_count) {
            return dberr::kMemoOpenFailed;
        }
        // Only an exact match with the .edb header's version is accepted.
        if (header.version != version) return dberr::kMemoVersionMismatch;
        int64_t length = 0;
        if (edt->Length(&length) != FileError::kNone) return dberr::kMemoOpenFailed;
        // The file holds fewer whole blocks than the header claims. For example, 7 whole blocks
        // against a count of 9 writes 7 back when writable and fails with kNotMemoFile when
        // read-only.
        if (length / format::kMemoBlockSize < header.block_count) {
            if (!writable) return dberr::kNotMemoFile;
            uint8_t count[4];
            StoreI32(count, static_cast<int32_t>(length / format::kMemoBlockSize));
            e = edt->WriteAt(format::kMemoBlockCountOffset, count, sizeof count);
            if (e != FileError::kNone) return FileCode(e, dberr::kMemoOpenFailed);
        }
        return dberr::kOk;
    };
    // The check code wins; a failed unlock is reported only when the checks passed.
    const int32_t code = checks();
    const int32_t unlock = LockFileRange(edt->raw(), kWholeFile, false);
    return code != dberr::kOk ? code : unlock;
}

}  // namespace

TableDatabase::TableDatabase() = default;

// Closing releases this object's locks and files.
TableDatabase::~TableDatabase() { Close(); }

// ---------------------------------------------------------------- open

int32_t TableDatabase::Open(FileSystem& fs, const OpenRequest& request) {
    // Any previous open is dropped first, so a failed Open leaves the object closed rather than on
    // its old files.
    Close();
    // An empty alias is allowed; a nonempty one must pass IsValidName.
    if (!request.alias.empty() && !IsValidName(request.alias)) return dberr::kBadAlias;
    const FileAccess access = request.read_only ? FileAccess::kRead : FileAccess::kReadWrite;
    const bool writable = !request.read_only;
    const std::string path = ResolveNameCase(request.full_path);

    // The file, indexes, header and fields are built in locals and moved into the members only
    // after every check passes.
    EncryptedFile edb;
    if (int32_t code = edb.Open(fs, path, access, request.share, OpenDisposition::kOpenExisting)) {
        return code;
    }
    // The whole-file lock spans all the checks below, including the repairs to the count and
    // length.
    const bool whole_locked = IsWhole(request.share);
    if (whole_locked) {
        if (int32_t code = LockFileRange(edb.raw(), kWholeFile, true)) return code;
    }
    EncryptedFile edt;
    std::vector<std::unique_ptr<IndexFile>> indexes;
    std::vector<std::string> index_names;
    DatabaseHeader header;
    std::vector<FieldDescriptor> fields;
    int32_t data_start = 0;
    // The password in force; after "?" the one the user typed.
    std::string password = request.password;

    auto checks = [&]() -> int32_t {
        // May replace password and fills header; a failing unlock ends the open with that code.
        int32_t code = UnlockDatabaseHeader(edb, &password, &header);
        if (code != dberr::kOk) return code;
        // Every record starts with its serial, so a record shorter than that
        // is a damaged header, not an empty field list.
        if (header.record_size < format::kSerialSize || header.record_count < 0 ||
            header.next_serial < 1) {
            return dberr::kNotDatabaseFile;
        }
        // Files of an older version are accepted; only newer ones are refused.
        if (header.version > format::kVersion) return dberr::kVersionTooNew;

        // Field list.
        int64_t length = 0;
        // The length bounds the descriptor list and, below, the number of records the file can
        // hold.
        if (FileError e = edb.Length(&length); e != FileError::kNone) return dberr::kOpenFailed;
        uint8_t count_bytes[4];
        size_t got = 0;
        if (FileError e = edb.ReadAt(format::kFieldCountOffset, count_bytes, 4, &got);
            e != FileError::kNone) {
            return dberr::kOpenFailed;
        }
        // A short read of the count counts as zero fields, which the next line rejects.
        const int32_t field_count = got < 4 ? 0 : LoadI32(count_bytes);
        if (field_count <= 0) return dberr::kNotDatabaseFile;
        // Computed in 64 bits so that a large damaged count cannot overflow before it is compared
        // with the length.
        const int64_t descriptor_bytes = int64_t(field_count) * format::kDescriptorSize;
        // The whole descriptor list must lie inside the file.
        if (format::kDescriptorsOffset + descriptor_bytes > length) return dberr::kNotDatabaseFile;
        std::vector<uint8_t> raw(static_cast<size_t>(descriptor_bytes));
        if (FileError e = edb.ReadAt(format::kDescriptorsOffset, raw.data(), raw.size(), &got);
            e != FileError::kNone) {
            return dberr::kOpenFailed;
        }
        if (got < raw.size()) return dberr::kNotDatabaseFile;
        for (int32_t k = 0; k < field_count; ++k) {
            fields.push_back(FieldDescriptor::DecodeFrom(&raw[size_t(k) * format::kDescriptorSize]));
        }
        // Records begin right after the last descriptor. With 3 fields this is kDescriptorsOffset
        // + 3 * kDescriptorSize.
        data_start = static_cast<int32_t>(format::kDescriptorsOffset + descriptor_bytes);
        // No field list makes records longer than this; a larger size is
        // damage, and would only make every record read allocate it.
        if (header.record_size > format::kSerialSize + int64_t(field_count) * format::kMaxTextLength) {
            return dberr::kNotDatabaseFile;
        }

        // Records the file really holds.
        const int64_t whole = (length - data_start) / header.record_size;
        // A header count larger than the file can back is lowered, both on disk and in header,
        // when writable; read-only opens fail instead.
        if (whole < header.record_count) {
            if (!writable) return dberr::kFileSizeWrong;
            header.record_count = static_cast<int32_t>(whole);
            uint8_t bytes[4];
            StoreI32(bytes, header.record_count);
            if (FileError e = edb.WriteAt(format::kRecordCountOffset, bytes, 4); e != FileError::kNone) {
                return FileCode(e, dberr::kOpenFailed);
            }
        }
        if (writable) {
            // After the correction above, length is at least exact, so this only cuts trailing
            // bytes. For example, data_start 100, 2 records of 50 and length 230 are cut to 200.
            const int64_t exact = data_start + int64_t(header.record_count) * header.record_size;
            if (exact != length) {
                if (FileError e = edb.SetLength(exact); e != FileError::kNone) {
                    return FileCode(e, dberr::kOpenFailed);
                }
            }
        }
        for (const FieldDescriptor& field : fields) {
            if (!field.IsWellFormed()) return dberr::kNotDatabaseFile;
        }

        // Memo file.
        if (std::any_of(fields.begin(), fields.end(), [](auto& f) { return f.IsChain(); })) {
            code = OpenMemoFile(fs, path, access, request.share, password, header.version,
                                writable, &edt);
            if (code != dberr::kOk) return code;
        }

        // Index files.
        if (request.index_files.size() > size_t(kMaxIndexFiles)) return dberr::kTooManyIndexFiles;
        for (const std::string& name : request.index_files) {
            // A name with no folder is placed in the database's folder. The result is then made
            // full and matched to its case on disk.
            std::string index_path = WithDefaultExtension(name, "ENX");
            if (FolderOf(index_path).empty()) index_path = FolderOf(path) + index_path;
            index_path = ResolveNameCase(FullPath(index_path));
            // Compared without ASCII case against the indexes opened so far in this request; a
            // repeat fails the open.
            for (const auto& open : indexes) {
                if (EqualIgnoringAsciiCase(open->path(), index_path)) return dberr::kIndexAlreadyOpen;
            }
            auto index = std::make_unique<IndexFile>();
            code = index->Open(fs, index_path, access, request.share, fields, header);
            if (code != dberr::kOk) return code;
            // index_names keeps the file title; the index itself keeps the full path.
            index_names.push_back(FileTitle(index_path));
            indexes.push_back(std::move(index));
        }
        return dberr::kOk;
    };

    int32_t code = checks();
    password.assign(password.size(), ' ');  // a typed password does not outlive the open
    // A failed unlock is reported only when the checks themselves succeeded.
    if (whole_locked) {
        const int32_t unlock = LockFileRange(edb.raw(), kWholeFile, false);
        if (code == dberr::kOk) code = unlock;
    }
    if (code != dberr::kOk) return code;

    // The members were closed by Close above, so the swap leaves the locals holding closed files.
    db_file_.Swap(edb);
    memo_file_.Swap(edt);
    indexes_ = std::move(indexes);
    index_names_ = std::move(index_names);
    header_ = header;
    fields_ = std::move(fields);
    data_start_ = data_start;
    // For share modes IsWhole rejects, depth 1 makes LockByte return kOk without locking; for
    // shared modes byte locks start with none held.
    lock_all_depth_ = whole_locked ? 0 : 1;
    full_path_ = path;
    file_title_ = FileTitle(path);
    alias_ = request.alias;
    // Position 0 is the first record; the first index, if any, is current.
    current_record_ = 0;
    current_index_ = indexes_.empty() ? -1 : 0;
    return dberr::kOk;
}

void TableDatabase::Close() {
    // Locks are released while the file is still open, before the handles close.
    if (db_file_.is_open()) ReleaseLocks();
    db_file_.Close();
    memo_file_.Close();
    indexes_.clear();
    index_names_.clear();
    lock_all_ranges_.clear();
    byte_locks_.clear();
    lock_all_depth_ = 0;
    full_path_.clear();
    file_title_.clear();
    alias_.clear();
    header_ = DatabaseHeader();
    fields_.clear();
    data_start_ = 0;
    current_record_ = 0;
    current_index_ = -1;
    // Every member returns to its default, so is_open reports false afterwards.
    record_under_test_ = nullptr;
}

// ---------------------------------------------------------------- fields

const FieldDescriptor* TableDatabase::FieldAt(int32_t i) const {
    // Returns null for a closed database or an index outside [0, field_count()).
    if (!is_open() || i < 0 || i >= field_count()) return nullptr;
    return &fields_[size_t(i)];
}

// Names are compared by EqualIgnoringAsciiCaseGbk, and the first match wins among duplicates.
// index must not be null; it gets -1 when nothing matches.
const FieldDescriptor* TableDatabase::FindField(std::string_view name, int32_t* index) const {
    for (size_t k = 0; k < fields_.size(); ++k) {
        if (EqualIgnoringAsciiCaseGbk(fields_[k].Name(), name)) {
            *index = static_cast<int32_t>(k);
            return &fields_[k];
        }
    }
    *index = -1;
    return nullptr;
}

// ---------------------------------------------------------------- records

int32_t TableDatabase::ReadHeaderPair(int32_t* count, int32_t* next_serial) {
    // The record count and the next serial lie together, 8 bytes at kRecordCountOffset. A negative
    // count reads as 0 and a serial below 1 reads as 1.
    uint8_t bytes[8];
    size_t got = 0;
    FileError e = db_file_.ReadAt(format::kRecordCountOffset, bytes, sizeof bytes, &got);
    // A short read fails with kRecordCountFailed. ReadRecordCount and AppendRecords call this
    // while holding the count byte.
    if (int32_t code = ReadCode(e, got, sizeof bytes, dberr::kRecordCountFailed)) return code;
    *count = std::max(LoadI32(bytes), 0);
    *next_serial = std::max(LoadI32(bytes + 4), 1);
    return dberr::kOk;
}

// Outputs get 0 and 1 first, so every failing path leaves defined values.
int32_t TableDatabase::ReadRecordCount(int32_t* count, int32_t* next_serial) {
    *count = 0;
    *next_serial = 1;
    if (!is_open()) return dberr::kDatabaseClosed;
    int32_t code;
    {
        // The raised retry time lasts only for taking the lock; the block's end restores it.
        RetryTimeAtLeast wait(kCountLockWaitMs);
        code = LockByte(format::kRecordCountOffset, true);
    }
    if (code != dberr::kOk) return code;
    code = ReadHeaderPair(count, next_serial);
    // The unlock's result is ignored; the read's code is what the caller gets.
    LockByte(format::kRecordCountOffset, false);
    return code;
}

// Also true on failure and on an empty table. Skip can leave the position at -1, which lands here.
int32_t TableDatabase::IsBeforeFirst(bool* flag) {
    int32_t count, serial;
    const int32_t code = ReadRecordCount(&count, &serial);
    *flag = code != dberr::kOk || count == 0 || current_record_ < 0;
    return code;
}

// Position count is after the last record. For example, count 5 and position 5 gives true.
int32_t TableDatabase::IsAfterLast(bool* flag) {
    int32_t count, serial;
    const int32_t code = ReadRecordCount(&count, &serial);
    *flag = code != dberr::kOk || count == 0 || current_record_ >= count;
    return code;
}

// Positions run from -1 (before first) to count (after last), and the count is read from the file
// each time. For example, count 5, position 3: n = 10 gives min(5, 13) = 5, and n = -10 gives
// max(-7, -1) = -1.
int32_t TableDatabase::Skip(int32_t n) {
    if (!is_open()) return dberr::kDatabaseClosed;
    if (n == 0) return dberr::kOk;
    int32_t count, serial;
    if (int32_t code = ReadRecordCount(&count, &serial)) return code;
    // Moving further past an end that has already been reached fails, as does any move in an empty
    // table.
    if (n > 0 && (count == 0 || current_record_ >= count)) return dberr::kAfterLastRecord;
    if (n < 0 && (count == 0 || current_record_ < 0)) return dberr::kBeforeFirstRecord;
    // Sums are 64-bit, so n near the int32 limits cannot overflow.
    const int64_t target = std::min<int64_t>(count, int64_t(current_record_) + n);
    current_record_ = static_cast<int32_t>(std::max<int64_t>(target, -1));
    return dberr::kOk;
}

// Clamps number - 1 into [0, count - 1]. Number 0 gives 0, number 99 with count 5 gives 4, and an
// empty table gives 0. The position never lands before first or after last.
int32_t TableDatabase::GoToRecord(int32_t number) {
    if (!is_open()) return dberr::kDatabaseClosed;
    int32_t count, serial;
    if (int32_t code = ReadRecordCount(&count, &serial)) return code;
    current_record_ = std::max(std::min<int64_t>(int64_t(number) - 1, int64_t(count) - 1), int64_t(0));
    return dberr::kOk;
}

int32_t TableDatabase::SeekField(int32_t record, const FieldDescriptor& field, int64_t* offset) {
    if (!is_open()) return dberr::kDatabaseClosed;
    *offset = int64_t(record) * header_.record_size + data_start_ + field.offset;
    int64_t length = 0;
    // The offset is computed in 64 bits. A field starting at or past the file's end gives
    // kBadSeek; otherwise kOk.
    if (FileError e = db_file_.Length(&length); e != FileError::kNone) return FileCode(e, dberr::kBadSeek);
    return *offset >= length ? dberr::kBadSeek : dberr::kOk;
}

// The raw bytes of a field of the current record (or of the record under
// test), the record locked while they are read.
int32_t TableDatabase::ReadFieldBytes(const FieldDescriptor& field, std::string* bytes) {
    // Takes no lock; ReadFieldValue holds the record lock around it.
    const int32_t size = field.Size();
    // A damaged descriptor may point past its record; the image in memory
    // has only record_size bytes.
    if (size <= 0 || int64_t(field.offset) + size > header_.record_size) return dberr::kReadFieldFailed;
    // record_under_test_ is read in place of the file and needs no position or lock.
    if (record_under_test_ != nullptr) {
        bytes->assign(reinterpret_cast<const char*>(record_under_test_) + field.offset, size_t(size));
        return dberr::kOk;
    }
    if (current_record_ < 0) return dberr::kNoCurrentRecord;
    bytes->assign(size_t(size), '\0');
    size_t got = 0;
    const int64_t offset = int64_t(current_record_) * header_.record_size + data_start_ + field.offset;
    FileError e = db_file_.ReadAt(offset, bytes->data(), bytes->size(), &got);
    if (e == FileError::kNone && got == bytes->size()) return dberr::kOk;
    // Bytes that arrived lie inside the file; only a read that came short
    // asks for the length, which tells a field beyond the end (-10) from a
    // short one.
    int64_t checked = 0;
    // A field starting at or beyond the end gives SeekField's kBadSeek. Otherwise the read's own
    // error or kReadFieldFailed for a short read is returned.
    if (int32_t code = SeekField(current_record_, field, &checked)) return code;
    return ReadCode(e, got, bytes->size(), dberr::kReadFieldFailed);
}

int32_t TableDatabase::ReadFieldValue(const FieldDescriptor& field, std::string* bytes) {
    // The output is emptied first, so every failure leaves it empty.
    bytes->clear();
    if (!is_open()) return dberr::kDatabaseClosed;
    const bool from_file = record_under_test_ == nullptr;
    if (from_file) {
        if (current_record_ < 0) return dberr::kNoCurrentRecord;
        // Locks the first byte of the current record for the read; an in-memory record is not
        // locked.
        if (int32_t code = LockRecord(current_record_, true)) return code;
    }
    int32_t code = ReadFieldBytes(field, bytes);
    if (code == dberr::kOk && field.IsChain()) {
        // A chain field holds the number of its first .EDT block. MemoStore's read replaces bytes
        // with the chain's content.
        const int32_t first_block = LoadI32(reinterpret_cast<const uint8_t*>(bytes->data()));
        code = memo_file_.is_open() ? MemoStore(&memo_file_).Read(first_block, bytes)
                                    : dberr::kReadFieldFailed;
    }
    // Unlocked before the value is normalized; the unlock's result is ignored.
    if (from_file) LockRecord(current_record_, false);
    if (code != dberr::kOk) {
        bytes->clear();
        return code;
    }
    switch (field.field_type()) {
        // Any nonzero first byte becomes a single '\1', and zero becomes '\0'.
        case FieldType::kLogical:
            *bytes = std::string(1, (*bytes)[0] != 0 ? '\1' : '\0');
            break;
        case FieldType::kDateTime: {
            auto* p = reinterpret_cast<uint8_t*>(bytes->data());
            // Stored date-times are clamped into [kMinDateTime, kMaxDateTime] in place.
            StoreDouble(p, std::clamp(LoadDouble(p), format::kMinDateTime, format::kMaxDateTime));
            break;
        }
        case FieldType::kText:
        case FieldType::kMemo:
            // Text and memo values end at their first NUL; with none, the whole value is kept.
            bytes->resize(std::min(bytes->size(), bytes->find('\0')));
            break;
        default:
            break;
    }
    return dberr::kOk;
}

// Resolves the field by position; an index outside the list gives kNoSuchField.
int32_t TableDatabase::ReadFieldValueAt(int32_t i, std::string* bytes) {
    bytes->clear();
    if (!is_open()) return dberr::kDatabaseClosed;
    const FieldDescriptor* field = FieldAt(i);
    return field ? ReadFieldValue(*field, bytes) : dberr::kNoSuchField;
}

int32_t TableDatabase::FieldOfValue(const FieldWrite& value, const FieldDescriptor** field) const {
    *field = FieldAt(value.field);
    if (*field == nullptr) return dberr::kNoSuchField;
    const int32_t size = (*field)->Size();
    // Refuses a field that does not fit inside record_size, and a chain field when no .EDT is
    // open.
    if (size <= 0 || int64_t((*field)->offset) + size > header_.record_size) return dberr::kWriteFieldFailed;
    if ((*field)->IsChain() && !memo_file_.is_open()) return dberr::kMemoAccessFailed;
    return dberr::kOk;
}

namespace {

// A value that is not a chain, at most its field's size.
void PutFixedValue(uint8_t* image, const FieldDescriptor& field, const FieldWrite& value) {
    // A shorter value leaves the field's remaining bytes as the image had them: zeros in a new
    // append image, the old bytes in a rewritten record.
    std::memcpy(image + field.offset, value.bytes.data(), std::min<size_t>(value.bytes.size(), size_t(field.Size())));
}

}  // namespace

// Puts each value into the image: chains are written to the .EDT (over the
// chain the image names) and their first block goes into the field.
int32_t TableDatabase::PutValues(uint8_t* image, const std::vector<FieldWrite>& values) {
    // Stops at the first failing value. Values already put stay in the image, and chains already
    // written stay in the .EDT.
    for (const FieldWrite& value : values) {
        const FieldDescriptor* field = nullptr;
        if (int32_t code = FieldOfValue(value, &field)) return code;
        if (!field->IsChain()) {
            PutFixedValue(image, *field, value);
            continue;
        }
        uint8_t* at = image + field->offset;
        int32_t first = 0;
        // The first block the image names is handed to the write, with a negative number passed as
        // 0; the chain's new first block comes back in first.
        const int32_t code = MemoStore(&memo_file_).Write(value.bytes.data(), value.bytes.size(),
                                                          std::max(LoadI32(at), 0), &first);
        if (code != dberr::kOk) return code;
        StoreI32(at, first);
    }
    return dberr::kOk;
}

// Fixed values go straight into each image, while chain values are collected with the place of
// their field. All chains are then written in one WriteNewChains call, whose first blocks come
// back in the same order.
int32_t TableDatabase::PutNewValues(uint8_t* images, std::span<const std::vector<FieldWrite>> records) {
    std::vector<std::string_view> chains;
    std::vector<uint8_t*> chain_fields;
    for (size_t k = 0; k < records.size(); ++k) {
        uint8_t* image = images + k * size_t(header_.record_size);
        for (const FieldWrite& value : records[k]) {
            const FieldDescriptor* field = nullptr;
            if (int32_t code = FieldOfValue(value, &field)) return code;
            if (field->IsChain()) {
                // These views refer to the callers' values, which live until the call returns.
                chains.push_back(value.bytes);
                chain_fields.push_back(image + field->offset);
            } else {
                PutFixedValue(image, *field, value);
            }
        }
    }
    // Without chain values the .EDT is never touched.
    if (chains.empty()) return dberr::kOk;
    std::vector<int32_t> firsts;
    if (int32_t code = MemoStore(&memo_file_).WriteNewChains(chains, &firsts)) return code;
    for (size_t k = 0; k < chains.size(); ++k) StoreI32(chain_fields[k], firsts[k]);
    return dberr::kOk;
}

int32_t TableDatabase::AppendRecord(const std::vector<FieldWrite>& values) {
    // A single record is a span of one.
    return AppendRecords(std::span(&values, 1));
}

int32_t TableDatabase::AppendRecords(std::span<const std::vector<FieldWrite>> records) {
    if (!is_open()) return dberr::kDatabaseClosed;
    if (records.empty()) return dberr::kOk;
    // The batch size must fit in int32 for the count arithmetic below.
    if (records.size() > size_t(INT32_MAX)) return dberr::kWriteRecordFailed;
    const auto n = static_cast<int32_t>(records.size());
    // The count byte stays locked from reading the count to writing the new one, so appenders that
    // lock it update the count one at a time.
    if (int32_t code = LockByte(format::kRecordCountOffset, true)) return code;
    int32_t count = 0, serial = 1;
    int32_t code = ReadHeaderPair(&count, &serial);
    // Both count + n and serial + n must fit in int32. For example, count INT32_MAX - 1 with n = 2
    // fails.
    if (code == dberr::kOk && (count > INT32_MAX - n || serial > INT32_MAX - n)) {
        code = dberr::kWriteRecordFailed;
    }
    bool as_span = false;
    // Locks the slots count .. count + n - 1 that are about to be written.
    if (code == dberr::kOk) code = LockNewRecords(count, n, &as_span);
    // On failure only the count byte needs releasing.
    if (code != dberr::kOk) {
        LockByte(format::kRecordCountOffset, false);
        return code;
    }
    const size_t record_size = size_t(header_.record_size);
    std::vector<uint8_t>& images = append_images_;
    // The buffer is reused across appends. Zero filling leaves every field not named in the values
    // zero.
    images.assign(size_t(n) * record_size, 0);
    int32_t index_code = dberr::kOk;
    code = PutNewValues(images.data(), records);
    if (code == dberr::kOk) {
        // Each new record starts with its serial. For example, serial 10 and n = 3 give 10, 11 and
        // 12, and the next serial becomes 13.
        for (int32_t k = 0; k < n; ++k) StoreI32(&images[size_t(k) * record_size], serial + k);
        // All images go out in one write at the first new slot.
        FileError e = db_file_.WriteAt(RecordByte(count), images.data(), images.size());
        code = e == FileError::kNone ? dberr::kOk : FileCode(e, dberr::kWriteRecordFailed);
    }
    if (code == dberr::kOk) {
        for (int32_t k = 0; k < n; ++k) {
            // Index failures do not stop the append; the last one is returned only if everything
            // else succeeded.
            if (int32_t added = AddIndexKeys(&images[size_t(k) * record_size], count + k)) index_code = added;
        }
        // Written last: until now the records are not part of the database.
        code = WriteRecordCount(count + n, serial + n);
    }
    // The last appended record becomes current. For example, count 5 and n = 3 give position 7.
    if (code == dberr::kOk) current_record_ = count + n - 1;
    // Runs on success and failure alike, once the records are locked.
    UnlockCountAndNewRecords(count, n, as_span);
    // A batch's room is not kept: one record's is what the next append needs.
    if (images.capacity() > 2 * record_size) std::vector<uint8_t>().swap(images);
    return code != dberr::kOk ? code : index_code;
}

int32_t TableDatabase::LockNewRecords(int32_t first, int32_t n, bool* as_span) {
    // The span runs from the first new record's first byte through the last one's first byte. For
    // example, record_size 100, first at 1000 and n = 3 gives [1000, 1201): the three bytes
    // LockRecord would lock.
    const int64_t begin = RecordByte(first);
    // A span lock is not entered in byte_locks_. It is used only outside LockAll when no listed
    // lock lies in the span or covers the file, since unlocking the span would also free those.
    const int64_t end = RecordByte(first + n - 1) + 1;
    *as_span = lock_all_depth_ == 0 && std::none_of(byte_locks_.begin(), byte_locks_.end(), [&](const ByteLockEntry& e) {
        return e.offset == kWholeFile || (e.offset >= begin && e.offset < end);
    });
    if (*as_span) return LockResultCode(LockRangeWithRetry(db_file_.raw(), begin, end - begin), true);
    // Otherwise each record is locked through LockRecord and counted like any other byte.
    for (int32_t k = 0; k < n; ++k) {
        // On a failure, the records already locked are released in reverse before returning.
        if (int32_t code = LockRecord(first + k, true)) {
            while (k > 0) LockRecord(first + --k, false);
            return code;
        }
    }
    return dberr::kOk;
}

void TableDatabase::UnlockCountAndNewRecords(int32_t first, int32_t n, bool as_span) {
    const int64_t count_byte = format::kRecordCountOffset;
    if (!as_span) {
        // The per-record path undoes LockNewRecords record by record, then releases the count byte
        // through its counted entry.
        for (int32_t k = 0; k < n; ++k) LockRecord(first + k, false);
        LockByte(count_byte, false);
        return;
    }
    const int64_t begin = RecordByte(first);
    const int64_t end = RecordByte(first + n - 1) + 1;
    // extra == 0 means this process holds the count byte once.
    const ByteLockEntry* count = FindByteLock(count_byte);
    // One call frees the count byte with the records when this process
    // holds it once and nothing between them: the unlock of the whole span
    // then frees exactly what the separate unlocks would.
    const bool together =
        count != nullptr && count->extra == 0 &&
        std::none_of(byte_locks_.begin(), byte_locks_.end(), [&](const ByteLockEntry& e) {
            return e.offset != count_byte && (e.offset == kWholeFile || (e.offset > count_byte && e.offset < begin));
        });
    if (together) {
        // The entry is dropped by hand, since the unlock below frees its byte directly.
        std::erase_if(byte_locks_, [&](const ByteLockEntry& e) { return e.offset == count_byte; });
        db_file_.raw().Unlock(count_byte, end - count_byte);
        return;
    }
    // Otherwise only the span is unlocked, and the count byte goes through the counted path.
    db_file_.raw().Unlock(begin, end - begin);
    LockByte(count_byte, false);
}

// Wraps the fixed values in a maker that copies them.
int32_t TableDatabase::WriteRecord(int32_t record, const std::vector<FieldWrite>& values) {
    return WriteRecord(record, [&values](std::vector<FieldWrite>* made) {
        *made = values;
        return int32_t(dberr::kOk);
    });
}

// make_values runs only after the record is locked and read. Its failure code ends the call
// without writing.
int32_t TableDatabase::WriteRecord(int32_t record,
                                   const std::function<int32_t(std::vector<FieldWrite>*)>& make_values) {
    if (!is_open()) return dberr::kDatabaseClosed;
    // A position before the first record cannot be rewritten.
    if (record < 0) return dberr::kNoCurrentRecord;
    if (int32_t code = LockRecord(record, true)) return code;
    const int64_t offset = data_start_ + int64_t(record) * header_.record_size;
    std::vector<uint8_t> image(size_t(header_.record_size));
    int32_t index_code = dberr::kOk;
    size_t got = 0;
    // The whole image, serial included, is read so that fields not being written keep their bytes.
    FileError e = db_file_.ReadAt(offset, image.data(), image.size(), &got);
    int32_t code = ReadCode(e, got, image.size(), dberr::kReadRecordFailed);
    if (code != dberr::kOk) {
        // Only a failed read asks for the length: a record at or beyond the
        // end of the file is no record (-60).
        int64_t length = 0;
        if (FileError le = db_file_.Length(&length); le != FileError::kNone) {
            code = FileCode(le, dberr::kWriteRecordFailed);
        } else if (offset >= length) {
            code = dberr::kNoCurrentRecord;
        }
    }
    std::vector<FieldWrite> values;
    if (code == dberr::kOk) code = make_values(&values);
    if (code == dberr::kOk) {
        // The unchanged image is kept so that ReplaceIndexKeys can compare old and new keys.
        const std::vector<uint8_t> old_image = image;
        code = PutValues(image.data(), values);
        if (code == dberr::kOk) {
            // Bytes behind the serial only: the serial never changes here.
            e = db_file_.WriteAt(offset + format::kSerialSize, image.data() + format::kSerialSize,
                                 image.size() - format::kSerialSize);
            code = e == FileError::kNone ? dberr::kOk : FileCode(e, dberr::kWriteRecordFailed);
        }
        // Indexes change only after the record bytes are written.
        if (code == dberr::kOk) index_code = ReplaceIndexKeys(old_image.data(), image.data(), record);
    }
    // Unlocked on every path once the lock above succeeded.
    LockRecord(record, false);
    return code != dberr::kOk ? code : index_code;
}

// ---------------------------------------------------------------- locks

TableDatabase::ByteLockEntry* TableDatabase::FindByteLock(int64_t offset) {
    // Linear search. The returned pointer stays valid only until byte_locks_ changes.
    for (ByteLockEntry& entry : byte_locks_) {
        if (entry.offset == offset) return &entry;
    }
    return nullptr;
}

bool TableDatabase::WholeFileListed() const {
    return std::any_of(byte_locks_.begin(), byte_locks_.end(),
                       [](const ByteLockEntry& e) { return e.offset == kWholeFile; });
}

// A record's lock is its first byte. A negative record gives the failure code of the requested
// direction.
int32_t TableDatabase::LockRecord(int32_t record, bool lock) {
    if (record < 0) return lock ? dberr::kLockFailed : dberr::kUnlockFailed;
    return LockByte(data_start_ + int64_t(record) * header_.record_size, lock);
}

// Locks are counted per offset. Locking byte 500 twice leaves {500, extra 1}; the first unlock
// makes it {500, 0} and the second frees the byte. Inside LockAll, nothing is locked or counted.
int32_t TableDatabase::LockByte(int64_t offset, bool lock) {
    if (!is_open()) return dberr::kDatabaseClosed;
    if (lock_all_depth_ > 0) return dberr::kOk;
    File& file = db_file_.raw();
    ByteLockEntry* entry = FindByteLock(offset);
    if (lock) {
        if (entry != nullptr) {
            ++entry->extra;
            return dberr::kOk;
        }
        if (offset != kWholeFile) {
            // While the whole file is listed, the byte is only entered in the list and not locked
            // on its own.
            if (!WholeFileListed()) {
                if (int32_t code = LockFileRange(file, offset, true)) return code;
            }
            byte_locks_.push_back({offset, 0});
            return dberr::kOk;
        }
        // Single bytes are released before the whole-file lock is taken. Their entries stay, and
        // their results are ignored.
        for (const ByteLockEntry& held : byte_locks_) LockFileRange(file, held.offset, false);
        const int32_t code = LockFileRange(file, kWholeFile, true);
        if (code != dberr::kOk) {
            // Take the single bytes back; those that are lost meanwhile drop out.
            std::erase_if(byte_locks_, [&](const ByteLockEntry& held) {
                return LockFileRange(file, held.offset, true) != dberr::kOk;
            });
            return code;
        }
        byte_locks_.push_back({kWholeFile, 0});
        return dberr::kOk;
    }
    // Unlocking an offset this process never locked fails.
    if (entry == nullptr) return dberr::kUnlockFailed;
    if (entry->extra > 0) {
        --entry->extra;
        return dberr::kOk;
    }
    std::erase_if(byte_locks_, [&](const ByteLockEntry& held) { return held.offset == offset; });
    if (offset != kWholeFile) {
        // While the whole-file lock is listed, single bytes are not locked on their own, so only
        // the entry goes.
        return WholeFileListed() ? dberr::kOk : LockFileRange(file, offset, false);
    }
    // After the whole file is freed, each listed byte is locked again. Bytes that cannot be
    // retaken drop out, and the whole unlock's code is returned.
    const int32_t code = LockFileRange(file, kWholeFile, false);
    std::erase_if(byte_locks_, [&](const ByteLockEntry& held) {
        return LockFileRange(file, held.offset, true) != dberr::kOk;
    });
    return code;
}

// Nested: only the first call locks. The ranges cover the file except the bytes this process
// already holds. For example, holding 100 and 300 gives [0,100), [101,300) and [301,
// kWholeFileLength).
int32_t TableDatabase::LockAll() {
    if (!is_open()) return dberr::kDatabaseClosed;
    if (lock_all_depth_++ > 0) return dberr::kOk;
    lock_all_ranges_.clear();
    // With the whole file already listed, no range is needed.
    if (!WholeFileListed()) {
        std::vector<int64_t> held;
        for (const ByteLockEntry& entry : byte_locks_) held.push_back(entry.offset);
        std::sort(held.begin(), held.end());
        int64_t first = 0;
        for (int64_t byte : held) {
            if (byte > first) lock_all_ranges_.push_back({false, first, byte});
            // max skips a repeated offset instead of stepping back.
            first = std::max(first, byte + 1);
        }
        if (first < kWholeFileLength) lock_all_ranges_.push_back({false, first, kWholeFileLength});
    }
    for (LockRange& range : lock_all_ranges_) {
        FileError e = LockRangeWithRetry(db_file_.raw(), range.first, range.end - range.first);
        if (e != FileError::kNone) {
            // Undoes the ranges marked locked so far and brings the depth back to 0.
            UnlockAll();
            return LockResultCode(e, true);
        }
        range.locked = true;
    }
    return dberr::kOk;
}

// Only the call that brings the depth from 1 to 0 frees the ranges. Calls at depth 0 return kOk.
int32_t TableDatabase::UnlockAll() {
    if (!is_open()) return dberr::kDatabaseClosed;
    if (lock_all_depth_ == 0) return dberr::kOk;
    if (lock_all_depth_-- == 1) {
        for (const LockRange& range : lock_all_ranges_) {
            if (range.locked) db_file_.raw().Unlock(range.first, range.end - range.first);
        }
        lock_all_ranges_.clear();
    }
    return dberr::kOk;
}

void TableDatabase::ReleaseLocks() {
    // Does nothing inside LockAll or when closed.
    if (lock_all_depth_ > 0 || !is_open()) return;
    if (WholeFileListed()) {
        LockFileRange(db_file_.raw(), kWholeFile, false);
    } else {
        // Each listed byte is freed once, whatever its extra count; the list is then emptied.
        for (const ByteLockEntry& entry : byte_locks_) LockFileRange(db_file_.raw(), entry.offset, false);
    }
    byte_locks_.clear();
}

// Takes the locks this process holds on the .edb once more on another open
// of it (the re-enciphered copy that is about to replace it).
void TableDatabase::MirrorLocksOnto(File& file) {
    // Re-takes LockAll's locked ranges and every listed lock, with the whole-file entry as [0,
    // kWholeFileLength). Lock results are ignored.
    for (const LockRange& range : lock_all_ranges_) {
        if (range.locked) file.Lock(range.first, range.end - range.first);
    }
    for (const ByteLockEntry& entry : byte_locks_) {
        if (entry.offset == kWholeFile) {
            file.Lock(0, kWholeFileLength);
        } else {
            file.Lock(entry.offset, 1);
        }
    }
}

// ---------------------------------------------------------------- password

int32_t TableDatabase::WriteCheckBlock(EncryptedFile& file, std::string_view password) {
    const std::string text(password);
    // An empty password writes the plain magic; any other writes the protected one.
    const char* magic = text.empty() ? format::kPlainMagic : format::kProtectedMagic;
    FileError e = file.WriteAt(0, magic, 4);
    // The check block is written only if the magic was written.
    if (e == FileError::kNone) {
        const std::string block = MakeCheckBlock(text);
        e = file.WriteAt(format::kCheckBlockOffset, block.data(), block.size());
    }
    return e == FileError::kNone ? dberr::kOk : FileCode(e, dberr::kUnknown);
}

int32_t TableDatabase::SetPassword(std::string_view password) {
    if (!is_open()) return dberr::kDatabaseClosed;
    // The whole operation runs inside LockAll, and UnlockAll at the end runs on every path once
    // this succeeded.
    if (int32_t code = LockAll()) return code;
    const CipherKeys keys(password);
    const bool edb_same = db_file_.write_keys().SameAs(keys);
    // A closed .EDT counts as already matching.
    const bool edt_same = !memo_file_.is_open() || memo_file_.write_keys().SameAs(keys);
    int32_t code = dberr::kOk;
    // With unchanged keys only the magic and check block are rewritten in place.
    if (edb_same && edt_same) {
        code = WriteCheckBlock(db_file_, password);
    } else {
        ReencipheredCopy edb_copy, edt_copy;
        // Copies of the .edb and, when open, the .EDT are enciphered under the new password.
        if (!edb_copy.Make(db_file_, password) ||
            (memo_file_.is_open() && !edt_copy.Make(memo_file_, password))) {
            code = dberr::kPasswordUpdateFailed;
        } else {
            // The header goes into the copy, so that a failure here too
            // leaves the files untouched.
            code = WriteCheckBlock(edb_copy.file(), password);
            // The copy must reach the disk before anything replaces the original.
            if (code == dberr::kOk && edb_copy.file().raw().Sync() != FileError::kNone) {
                code = dberr::kPasswordUpdateFailed;
            }
        }
        if (code == dberr::kOk) {
            // Done before CommitCopies, on the copy that takes the .edb's place.
            MirrorLocksOnto(edb_copy.file().raw());
            // The .EDT is replaced first: the .edb is the last, single rename.
            std::vector<std::pair<EncryptedFile*, ReencipheredCopy*>> pairs;
            if (memo_file_.is_open()) pairs.push_back({&memo_file_, &edt_copy});
            pairs.push_back({&db_file_, &edb_copy});
            if (CommitCopies(pairs) != FileError::kNone) code = dberr::kPasswordUpdateFailed;
        }
    }
    // header_ is updated only after success, to the same magic and check block that were written
    // to the file.
    if (code == dberr::kOk) {
        const std::string text(password);
        std::memcpy(header_.magic.data(), text.empty() ? format::kPlainMagic : format::kProtectedMagic, 4);
        const std::string block = MakeCheckBlock(text);
        std::memcpy(header_.check_block.data(), block.data(), block.size());
    }
    UnlockAll();
    return code;
}

// ---------------------------------------------------------------- scans

int32_t TableDatabase::ScanBatchRecords() const {
    // Records per batch from kScanBatchBytes, never below 1. A record larger than the batch gives
    // 1.
    if (header_.record_size <= 0) return 1;
    return std::max(format::kScanBatchBytes / header_.record_size, 1);
}

int32_t TableDatabase::ReadRecordImages(int32_t first, int32_t count, std::vector<uint8_t>* images,
                                        int32_t* read) {
    *read = 0;
    images->clear();
    if (!is_open()) return dberr::kDatabaseClosed;
    // Negative arguments fail; a count of 0 reads nothing.
    if (first < 0 || count < 0) return dberr::kReadRecordFailed;
    images->resize(size_t(count) * size_t(header_.record_size));
    size_t got = 0;
    // No lock is taken here. A read that ends at the file's end is not an error.
    FileError e = db_file_.ReadAt(data_start_ + int64_t(first) * header_.record_size, images->data(),
                                  images->size(), &got);
    if (e != FileError::kNone) {
        images->clear();
        return FileCode(e, dberr::kReadRecordFailed);
    }
    *read = static_cast<int32_t>(got / size_t(header_.record_size));
    // Only whole records are kept. For example, 3.5 records' worth of bytes gives read 3.
    images->resize(size_t(*read) * size_t(header_.record_size));
    return dberr::kOk;
}

int32_t TableDatabase::ReadHeldRecordImages(int32_t first, int32_t count,
                                            std::vector<uint8_t>* images, int32_t* read) {
    *read = 0;
    images->clear();
    if (!is_open()) return dberr::kDatabaseClosed;
    // These cases are passed on without any lock, and ReadRecordImages settles them.
    if (first < 0 || count <= 0) return ReadRecordImages(first, count, images, read);
    const int64_t begin = data_start_ + int64_t(first) * header_.record_size;
    // As in LockNewRecords, the span ends one byte after the first byte of the last record.
    const int64_t end = data_start_ + int64_t(first + count - 1) * header_.record_size + 1;
    // A byte this process holds already, or a lock over everything, would be
    // released with the span; records are then held one by one, counted.
    const bool one_span =
        lock_all_depth_ == 0 && std::none_of(byte_locks_.begin(), byte_locks_.end(), [&](const ByteLockEntry& e) {
            return e.offset == kWholeFile || (e.offset >= begin && e.offset < end);
        });
    // Covers both the span lock and each per-record lock below, and is restored on return.
    RetryTimeAtLeast wait(kCountLockWaitMs);
    if (one_span) {
        if (int32_t code = LockResultCode(LockRangeWithRetry(db_file_.raw(), begin, end - begin), true)) {
            return code;
        }
        const int32_t code = ReadRecordImages(first, count, images, read);
        // The span is freed right after the read; the unlock's result is ignored.
        db_file_.raw().Unlock(begin, end - begin);
        return code;
    }
    int32_t held = 0;
    int32_t code = dberr::kOk;
    // Records are locked in order until one fails, then the held ones are released in reverse.
    for (; held < count && code == dberr::kOk; ++held) code = LockRecord(first + held, true);
    if (code != dberr::kOk) --held;  // the one that failed is not held
    if (code == dberr::kOk) code = ReadRecordImages(first, count, images, read);
    while (held > 0) LockRecord(first + --held, false);
    return code;
}

// Takes no lock and leaves the record count as it is.
int32_t TableDatabase::WriteRecordImages(int32_t first, const uint8_t* images, int32_t count) {
    if (!is_open()) return dberr::kDatabaseClosed;
    if (first < 0 || count < 0) return dberr::kWriteRecordFailed;
    FileError e = db_file_.WriteAt(data_start_ + int64_t(first) * header_.record_size, images,
                                   size_t(count) * size_t(header_.record_size));
    return e == FileError::kNone ? dberr::kOk : FileCode(e, dberr::kWriteRecordFailed);
}

// Count and next serial go out in one 8-byte write, in the layout ReadHeaderPair reads.
int32_t TableDatabase::WriteRecordCount(int32_t count, int32_t next_serial) {
    if (!is_open()) return dberr::kDatabaseClosed;
    uint8_t bytes[8];
    StoreI32(bytes, count);
    StoreI32(bytes + 4, next_serial);
    FileError e = db_file_.WriteAt(format::kRecordCountOffset, bytes, sizeof bytes);
    return e == FileError::kNone ? dberr::kOk : FileCode(e, dberr::kWriteRecordFailed);
}

// Leaves the next serial as it is.
int32_t TableDatabase::WriteRecordCountOnly(int32_t count) {
    if (!is_open()) return dberr::kDatabaseClosed;
    uint8_t bytes[4];
    StoreI32(bytes, count);
    FileError e = db_file_.WriteAt(format::kRecordCountOffset, bytes, sizeof bytes);
    return e == FileError::kNone ? dberr::kOk : FileCode(e, dberr::kWriteRecordFailed);
}

int32_t TableDatabase::TruncateRecords(int32_t count) {
    if (!is_open()) return dberr::kDatabaseClosed;
    // A negative count cuts the file back to data_start. The record count on disk is not changed.
    FileError e = db_file_.SetLength(data_start_ + int64_t(std::max(count, 0)) * header_.record_size);
    return e == FileError::kNone ? dberr::kOk : FileCode(e, dberr::kWriteRecordFailed);
}

// ---------------------------------------------------------------- indexes

int32_t TableDatabase::AddIndexKeys(const uint8_t* image, int32_t record) {
    // Every index is tried even after one fails. A key whose size differs from the index's is not
    // inserted.
    int32_t result = dberr::kOk;
    for (auto& index : indexes_) {
        const std::string key = index->KeyOf(image);
        if (int32_t(key.size()) != index->key_size() || index->Insert(key, record) != dberr::kOk) {
            result = dberr::kIndexUpdateFailed;
        }
    }
    return result;
}

int32_t TableDatabase::ReplaceIndexKeys(const uint8_t* old_image, const uint8_t* new_image,
                                        int32_t record) {
    int32_t result = dberr::kOk;
    for (auto& index : indexes_) {
        const std::string old_key = index->KeyOf(old_image);
        const std::string new_key = index->KeyOf(new_image);
        // An unchanged key leaves its index untouched.
        if (old_key == new_key) continue;
        // A new key of the wrong size is not inserted, and the old key stays.
        if (int32_t(new_key.size()) != index->key_size()) {
            result = dberr::kIndexUpdateFailed;
            continue;
        }
        // An entry missing from a stale index is reported, and the record
        // still gets its new key.
        const int32_t removed = index->Remove(old_key, record);
        if (index->Insert(new_key, record) != dberr::kOk || removed != dberr::kOk) {
            result = dberr::kIndexUpdateFailed;
        }
    }
    return result;
}

int32_t TableDatabase::RebuildIndexes() {
    if (!is_open()) return dberr::kDatabaseClosed;
    if (indexes_.empty()) return dberr::kOk;
    int32_t count, serial;
    // The count is read without the count byte's lock.
    if (int32_t code = ReadHeaderPair(&count, &serial)) return code;
    for (auto& index : indexes_) {
        // Every index is emptied before any record is read, so a failure below leaves them partly
        // filled.
        if (int32_t code = index->Reset()) return code;
    }
    const int32_t batch = ScanBatchRecords();
    std::vector<uint8_t> images;
    for (int32_t first = 0; first < count; first += batch) {
        int32_t read = 0;
        // For example, batch 64 and count 150 read 64, 64 and then 22 records.
        const int32_t want = std::min(batch, count - first);
        if (int32_t code = ReadRecordImages(first, want, &images, &read)) return code;
        // Fewer records than the count promised stops the rebuild.
        if (read < want) return dberr::kReadRecordFailed;
        for (int32_t k = 0; k < read; ++k) {
            const uint8_t* image = &images[size_t(k) * size_t(header_.record_size)];
            for (auto& index : indexes_) {
                // The first failing insert ends the rebuild with kIndexCreateFailed.
                if (index->Insert(index->KeyOf(image), first + k) != dberr::kOk) {
                    return dberr::kIndexCreateFailed;
                }
            }
        }
    }
    return dberr::kOk;
}

}  // namespace store
