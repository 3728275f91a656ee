#include "store/database_pack.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "store/byte_order.h"
#include "store/command_support.h"
#include "store/file_locking.h"
#include "store/memo_store.h"
#include "store/record_commands.h"
#include "store/sibling_file.h"

namespace store {
namespace {

int32_t Code(FileError e) { return e == FileError::kNone ? dberr::kOk : MapFileError(e); }

// The packed .edb beside the library: the unchanged bytes in front of the
// first removed record, then the kept records closed up, every byte
// enciphered for the offset it will have.
class PackedFile {
public:
    explicit PackedFile(TableDatabase& db)
        : db_(db),
          fs_(db.database_file().file_system()),
          record_size_(db.record_size()) {}
    ~PackedFile() {
        if (!file_) return;
        file_.reset();
        if (!keep_) fs_.Remove(path_);
    }
    PackedFile(const PackedFile&) = delete;
    PackedFile& operator=(const PackedFile&) = delete;

    const std::string& path() const { return path_; }
    int32_t kept() const { return kept_; }

    // Creates the file and copies the library's bytes up to `first_removed`.
    int32_t Begin(int32_t first_removed) {
        first_removed_ = kept_ = first_removed;
        // A name of its own for every pack, so that a packed file kept after
        // a failure is never overwritten by a later pack.
        if (int32_t code = Code(CreateSiblingFile(fs_, db_.database_file().path(), ".pack",
                                                  ShareMode::kExclusive, &file_, &path_))) {
            path_.clear();
            return code;
        }
        fs_.CopyPermissions(db_.database_file().path(), path_);
        bool unused = false;
        return CopyRaw(db_.database_file().raw(), *file_, 0, RecordOffset(first_removed), &unused);
    }

    int32_t Keep(const uint8_t* image) {
        pending_.insert(pending_.end(), image, image + record_size_);
        return pending_.size() >= size_t(format::kScanBatchBytes) ? Flush() : dberr::kOk;
    }

    // The last records, the new count, and the bytes on disk.
    int32_t Finish() {
        if (int32_t code = Flush()) return code;
        uint8_t count[4];
        StoreI32(count, kept_);
        db_.database_file().CryptBlocks(format::kRecordCountOffset, count, sizeof count, true);
        if (int32_t code = Code(file_->WriteAt(format::kRecordCountOffset, count, sizeof count))) return code;
        return Code(file_->Sync());
    }

    // Puts the packed bytes into the library's own file: records first, the
    // count last, then the cut. *touched tells whether the library may have
    // changed before a failure.
    int32_t WriteBack(bool* touched) {
        File& library = db_.database_file().raw();
        *touched = false;
        if (int32_t code = CopyRaw(*file_, library, RecordOffset(first_removed_), RecordOffset(kept_), touched)) {
            return code;
        }
        if (int32_t code = CopyRaw(*file_, library, format::kRecordCountOffset,
                                   format::kRecordCountOffset + 4, touched)) {
            return code;
        }
        *touched = true;
        if (int32_t code = db_.TruncateRecords(kept_)) return code;
        return Code(library.Sync());
    }

    // The packed file takes the library's name.
    int32_t ReplaceLibrary() {
        file_.reset();
        const int32_t code = Code(fs_.Rename(path_, db_.database_file().path()));
        keep_ = true;  // renamed, or the only whole copy if the rename failed
        return code;
    }

private:
    int64_t RecordOffset(int32_t record) const { return db_.data_start() + int64_t(record) * record_size_; }

    int32_t Flush() {
        if (pending_.empty()) return dberr::kOk;
        const int64_t offset = RecordOffset(kept_);
        db_.database_file().CryptBlocks(offset, pending_.data(), pending_.size(), true);
        const int32_t code = Code(file_->WriteAt(offset, pending_.data(), pending_.size()));
        kept_ += int32_t(pending_.size() / size_t(record_size_));
        pending_.clear();
        return code;
    }

    // Bytes [begin, end) from one file to the same offsets of another;
    // *wrote is set before the first write to `to`.
    static int32_t CopyRaw(File& from, File& to, int64_t begin, int64_t end, bool* wrote) {
        if (end <= begin) return dberr::kOk;
        std::vector<uint8_t> chunk(size_t(std::min<int64_t>(end - begin, format::kScanBatchBytes)));
        for (int64_t at = begin; at < end;) {
            const size_t want = size_t(std::min<int64_t>(end - at, int64_t(chunk.size())));
            size_t got = 0;
            if (int32_t code = Code(from.ReadAt(at, chunk.data(), want, &got))) return code;
            if (got != want) return dberr::kReadRecordFailed;
            *wrote = true;
            if (int32_t code = Code(to.WriteAt(at, chunk.data(), want))) return code;
            at += int64_t(want);
        }
        return dberr::kOk;
    }

    TableDatabase& db_;
    FileSystem& fs_;
    std::string path_;
    int32_t record_size_;
    std::unique_ptr<File> file_;
    bool keep_ = false;
    int32_t first_removed_ = 0;
    int32_t kept_ = 0;
    std::vector<uint8_t> pending_;
};

// The first blocks of the memo and byte-set chains of a record.
void CollectChains(const TableDatabase& db, const uint8_t* image, std::vector<int32_t>* chains) {
    for (const FieldDescriptor& field : db.fields()) {
        if (!field.IsChain() || int64_t(field.offset) + 4 > db.record_size()) continue;
        if (const int32_t block = LoadI32(image + field.offset); block != 0) chains->push_back(block);
    }
}

PackOutcome Pack(TableDatabase& db) {
    PackOutcome outcome;
    if (!db.is_open()) return {dberr::kDatabaseClosed};
    if (db.record_size() < format::kSerialSize) return {dberr::kNotDatabaseFile};
    WholeDatabaseLock lock(db);
    if (lock.code() != dberr::kOk) return {lock.code()};
    int32_t count = 0, next_serial = 1;
    if (int32_t code = db.ReadRecordCount(&count, &next_serial)) return {code};

    PackedFile packed(db);
    bool begun = false;
    std::vector<int32_t> chains;
    const int32_t scan_code = ScanRecords(db, count, [&](int32_t record, const uint8_t* image) {
        if (LoadI32(image) >= 0) return begun ? packed.Keep(image) : int32_t(dberr::kOk);
        if (!begun) {
            // A library opened read-only is never rewritten.
            if (db.database_file().access() != FileAccess::kReadWrite) return int32_t(dberr::kAccessDenied);
            if (int32_t code = packed.Begin(record)) return code;
            begun = true;
        }
        ++outcome.removed;
        CollectChains(db, image, &chains);
        return int32_t(dberr::kOk);
    });
    if (scan_code != dberr::kOk) return {scan_code};
    if (!begun) return outcome;
    if (int32_t code = packed.Finish()) return {code};

    bool touched = false;
    if (int32_t code = packed.WriteBack(&touched)) {
        outcome.code = code;
        if (!touched) return outcome;
        // The library is half rewritten; the packed file is whole.
        if (packed.ReplaceLibrary() != dberr::kOk) return outcome;
        outcome.replaced = true;
    }
    for (int32_t block : chains) {
        const int32_t code = MemoStore(db.memo_file()).Free(block);
        if (outcome.code == dberr::kOk) outcome.code = code;
    }
    if (!outcome.replaced && db.index_count() > 0) {
        const int32_t code = db.RebuildIndexes();
        if (outcome.code == dberr::kOk) outcome.code = code;
    }
    return outcome;
}

}  // namespace

PackOutcome RemoveDeletedRecords(TableDatabase& db) {
    PackOutcome outcome = Pack(db);
    db.set_current_record(0);
    return outcome;
}

bool PackDatabase() {
    CommandResult result;
    DatabaseList& list = ProcessDatabaseList();
    TableDatabase* db = list.Current();
    if (db == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    const PackOutcome outcome = RemoveDeletedRecords(*db);
    // Its file was replaced under it: the open database is stale.
    if (outcome.replaced) list.CloseAt(list.current_index());
    return result.Set(outcome.code);
}

}  // namespace store
