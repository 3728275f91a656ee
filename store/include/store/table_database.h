#pragma once
// One open exam-library database: its .edb, its .EDT when the table has
// Memo or ByteSet fields, and any open index files. Owned by a DatabaseList.
//
// Every operation returns a result code (database_error.h) and, on failure,
// releases the locks it took and leaves the database as it was, except where
// a repair or a partial result is named. Nothing of a record is kept in
// memory between operations: the record count is read from the file each
// time and every field read goes to the file (or to the record under test).
// Used by one thread at a time; processes sharing the files coordinate
// through byte-range locks only.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/database_header.h"
#include "store/encrypted_file.h"
#include "store/file_seam.h"

namespace store {

class IndexFile;

// One field value of a record write, as field bytes: for a Memo or ByteSet
// field the whole value (written as a chain); for any other field at most
// the field's size (a Text value brings its NUL when that fits).
struct FieldWrite {
    int32_t field = 0;  // 0-based field number
    std::string bytes;
};

class TableDatabase {
public:
    TableDatabase();
    virtual ~TableDatabase();
    TableDatabase(const TableDatabase&) = delete;
    TableDatabase& operator=(const TableDatabase&) = delete;

    struct OpenRequest {
        std::string full_path;
        std::string password;  // empty: none; "?": ask (password_prompt.h)
        bool read_only = false;
        ShareMode share = ShareMode::kDenyNone;
        std::string alias;
        std::vector<std::string> index_files;
    };

    // Opens and checks the files, repairing a record count or block count
    // that is larger than the files hold (not when read-only: -48 / -37) and
    // cutting bytes behind the last whole record.
    int32_t Open(FileSystem& fs, const OpenRequest& request);
    void Close();
    bool is_open() const { return db_file_.is_open(); }

    const std::string& full_path() const { return full_path_; }
    const std::string& file_title() const { return file_title_; }
    const std::string& alias() const { return alias_; }
    const DatabaseHeader& header() const { return header_; }
    int32_t record_size() const { return header_.record_size; }
    int32_t data_start() const { return data_start_; }
    int32_t field_count() const { return static_cast<int32_t>(fields_.size()); }
    const std::vector<FieldDescriptor>& fields() const { return fields_; }
    const std::vector<std::string>& index_names() const { return index_names_; }
    int32_t current_index() const { return current_index_; }

    // Null when closed or i is outside the field list.
    const FieldDescriptor* FieldAt(int32_t i) const;
    // The first field named so, ASCII case ignored; *index -1 and null if none.
    const FieldDescriptor* FindField(std::string_view name, int32_t* index) const;

    // -1 before the first record, record count after the last.
    int32_t current_record() const { return current_record_; }
    void set_current_record(int32_t record) { current_record_ = record; }

    // Count 0 and next serial 1 first; then the 8 bytes at offset 16 under
    // the lock of byte 16 (waiting up to 2000 ms for it).
    int32_t ReadRecordCount(int32_t* count, int32_t* next_serial);
    int32_t IsBeforeFirst(bool* flag);
    int32_t IsAfterLast(bool* flag);
    // Moves the current record by n; -26 / -25 when already past the end
    // in that direction; lands on the count or on -1 at most.
    int32_t Skip(int32_t n);
    // Current record := number - 1, at most the last record and at least 0
    // (also for an empty database).
    int32_t GoToRecord(int32_t number);

    // One field of the current record, or of the record under test. Text
    // and Memo come back up to their first NUL (without it), Logical as one
    // byte 1 or 0, DateTime clamped; others as stored.
    int32_t ReadFieldValue(const FieldDescriptor& field, std::string* bytes);
    int32_t ReadFieldValueAt(int32_t i, std::string* bytes);
    // The file offset of a field of a record; -10 at or beyond the file end.
    int32_t SeekField(int32_t record, const FieldDescriptor& field, int64_t* offset);

    // While set (non-null), field reads take their bytes from this image of
    // record_size() bytes instead of the file. Record conditions use it.
    void SetRecordUnderTest(const uint8_t* image) { record_under_test_ = image; }
    const uint8_t* record_under_test() const { return record_under_test_; }

    // Appends a record with the next serial; the new count is written last,
    // so until then the record is not part of the database. The new record
    // becomes current. -64 when an index key could not be added (the record
    // stays).
    int32_t AppendRecord(const std::vector<FieldWrite>& values);
    // Appends records in turn: the files end byte for byte as after one
    // AppendRecord per record, and the same bytes are held while they are
    // written, but the count byte and the new records' bytes are held once
    // for all of them, their memo chains go in one memo write and their
    // images in one write, and the count (written last) is written once: on
    // failure none of them is part of the database. The last becomes
    // current. -64 as AppendRecord, for any of them.
    int32_t AppendRecords(std::span<const std::vector<FieldWrite>> records);
    // Writes values into an existing record (-60 beyond the file end); the
    // serial never changes; Memo and ByteSet values replace their old chain.
    int32_t WriteRecord(int32_t record, const std::vector<FieldWrite>& values);
    // The same with values that `make_values` gives once the record's bytes
    // have been read (so the record exists); a non-zero code from it stops
    // the write with that code, nothing written.
    int32_t WriteRecord(int32_t record,
                        const std::function<int32_t(std::vector<FieldWrite>*)>& make_values);

    // Counted byte locks of the .edb (offset -1: the whole file). Nothing is
    // locked while the lock-all depth is above 0.
    int32_t LockByte(int64_t offset, bool lock);
    int32_t LockRecord(int32_t record, bool lock);
    int32_t LockAll();
    int32_t UnlockAll();
    void ReleaseLocks();
    int32_t lock_all_depth() const { return lock_all_depth_; }

    // Protects (non-empty), re-keys or unprotects (empty) the database with
    // the whole .edb locked. Both files are re-enciphered into copies that
    // replace them only when both are complete and the header is written:
    // a failure leaves both files and the keys as they were (-79, or the
    // file code of the header write).
    int32_t SetPassword(std::string_view password);

    // Whole-database work (copy, delete, pack). A scan reads
    // ScanBatchRecords() records at a time.
    int32_t ScanBatchRecords() const;
    // Up to count raw record images from record first; *read tells how many
    // whole records arrived. File errors give their code.
    int32_t ReadRecordImages(int32_t first, int32_t count, std::vector<uint8_t>* images,
                             int32_t* read);
    int32_t WriteRecordImages(int32_t first, const uint8_t* images, int32_t count);
    // ReadRecordImages with every record read held as a single read holds
    // its record (without the whole-database lock): one lock over the first
    // bytes of the records and what lies between them, which nobody locks
    // alone, waiting up to 2000 ms for another process that holds one of
    // them. A lock failure gives its code and reads nothing.
    int32_t ReadHeldRecordImages(int32_t first, int32_t count, std::vector<uint8_t>* images,
                                 int32_t* read);
    // The 8 bytes at offset 16 (count and next serial), or the count alone.
    int32_t WriteRecordCount(int32_t count, int32_t next_serial);
    int32_t WriteRecordCountOnly(int32_t count);
    // Cuts the .edb behind `count` records.
    int32_t TruncateRecords(int32_t count);
    EncryptedFile& database_file() { return db_file_; }
    // Null when the table has no Memo or ByteSet field.
    EncryptedFile* memo_file() { return memo_file_.is_open() ? &memo_file_ : nullptr; }

    // Index upkeep for a record image (-64 when a key could not be changed).
    int32_t AddIndexKeys(const uint8_t* image, int32_t record);
    int32_t ReplaceIndexKeys(const uint8_t* old_image, const uint8_t* new_image, int32_t record);
    // Empties every open index and inserts the keys of all records again.
    int32_t RebuildIndexes();
    int32_t index_count() const { return static_cast<int32_t>(indexes_.size()); }
    IndexFile* index_at(int32_t i) { return indexes_[size_t(i)].get(); }

private:
    struct ByteLockEntry {
        int64_t offset;
        int32_t extra;
    };
    struct LockRange {
        bool locked;
        int64_t first;
        int64_t end;  // one past the last byte
    };
    class Opener;

    ByteLockEntry* FindByteLock(int64_t offset);
    bool WholeFileListed() const;
    int32_t ReadHeaderPair(int32_t* count, int32_t* next_serial);
    int64_t RecordByte(int32_t record) const { return data_start_ + int64_t(record) * header_.record_size; }
    // Holds the first bytes of the new records [first, first + n) of an
    // append: with one lock over them and what lies between (bytes of
    // records nobody has yet) when this process holds none of them, else
    // each counted in the byte-lock list.
    int32_t LockNewRecords(int32_t first, int32_t n, bool* as_span);
    // Releases the count byte and the new records' bytes as an append took them.
    void UnlockCountAndNewRecords(int32_t first, int32_t n, bool as_span);
    int32_t ReadFieldBytes(const FieldDescriptor& field, std::string* bytes);
    // The field a value goes to: -61 when there is none, -47 when it does
    // not lie inside the record, -59 for a chain without a memo file.
    int32_t FieldOfValue(const FieldWrite& value, const FieldDescriptor** field) const;
    int32_t PutValues(uint8_t* image, const std::vector<FieldWrite>& values);
    // PutValues for the images of new records (all zero): their chains are
    // written as new ones, all in one memo write.
    int32_t PutNewValues(uint8_t* images, std::span<const std::vector<FieldWrite>> records);
    void MirrorLocksOnto(File& file);
    int32_t WriteCheckBlock(EncryptedFile& file, std::string_view password);

    std::vector<LockRange> lock_all_ranges_;
    EncryptedFile db_file_;
    int32_t lock_all_depth_ = 0;
    std::string full_path_;
    std::string file_title_;
    std::string alias_;
    std::vector<ByteLockEntry> byte_locks_;
    DatabaseHeader header_;
    std::vector<FieldDescriptor> fields_;
    int32_t data_start_ = 0;
    int32_t current_record_ = 0;
    EncryptedFile memo_file_;
    // Room for the images of appended records, kept between appends so
    // that an export does not allocate it for every question. It holds
    // nothing from one append to the next.
    std::vector<uint8_t> append_images_;
    int32_t current_index_ = -1;
    std::vector<std::unique_ptr<IndexFile>> indexes_;
    std::vector<std::string> index_names_;
    const uint8_t* record_under_test_ = nullptr;
};

}  // namespace store
