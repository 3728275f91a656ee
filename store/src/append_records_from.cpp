// Copying the records of one open database into the current one, field by
// field where name and type agree, with memo and byte-set values copied
// into new chains of the destination.

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "store/byte_order.h"
#include "store/command_support.h"
#include "store/gbk_case.h"
#include "store/field_value.h"
#include "store/memo_store.h"
#include "store/record_commands.h"

namespace store {
namespace {

struct FieldPair {
    const FieldDescriptor* from;
    const FieldDescriptor* to;
};

bool IsNumericFieldType(int32_t type) { return type >= 1 && type <= 6; }

bool FitsRecord(const FieldDescriptor& field, int32_t record_size) {
    return field.Size() > 0 && int64_t(field.offset) + field.Size() <= record_size;
}

// The source fields named (all when none is named or none matches), each
// once, with the destination field it goes to.
std::vector<FieldPair> PairFields(const TableDatabase& source, const TableDatabase& dest,
                                  const std::vector<std::string>& names) {
    std::vector<const FieldDescriptor*> picked;
    for (const std::string& name : names) {
        int32_t index = -1;
        const FieldDescriptor* field = source.FindField(name, &index);
        if (field != nullptr && std::find(picked.begin(), picked.end(), field) == picked.end()) {
            picked.push_back(field);
        }
    }
    if (picked.empty()) {
        for (const FieldDescriptor& field : source.fields()) picked.push_back(&field);
    }
    std::vector<FieldPair> pairs;
    for (const FieldDescriptor* from : picked) {
        for (const FieldDescriptor& to : dest.fields()) {
            if (!EqualIgnoringAsciiCaseGbk(from->Name(), to.Name())) continue;
            if (from->type == to.type || (IsNumericFieldType(from->type) && IsNumericFieldType(to.type))) {
                pairs.push_back({from, &to});
                break;
            }
        }
    }
    return pairs;
}

// Makes the database at `index` current again when the scope ends.
class CurrentDatabaseRestore {
public:
    explicit CurrentDatabaseRestore(DatabaseList& list) : list_(list), saved_(list.current_index()) {}
    ~CurrentDatabaseRestore() { list_.set_current_index(saved_); }
    CurrentDatabaseRestore(const CurrentDatabaseRestore&) = delete;
    CurrentDatabaseRestore& operator=(const CurrentDatabaseRestore&) = delete;

private:
    DatabaseList& list_;
    int32_t saved_;
};

class RecordCopier {
public:
    RecordCopier(TableDatabase& source, TableDatabase& dest, std::vector<FieldPair> pairs)
        : source_(source), dest_(dest), pairs_(std::move(pairs)) {}

    // -46 / -47 when a paired field does not lie inside its record (a
    // damaged field list), before anything is copied.
    int32_t CheckFields() const {
        if (source_.record_size() < format::kSerialSize) return dberr::kReadFieldFailed;
        if (dest_.record_size() < format::kSerialSize) return dberr::kWriteFieldFailed;
        for (const FieldPair& pair : pairs_) {
            if (!FitsRecord(*pair.from, source_.record_size())) return dberr::kReadFieldFailed;
            if (!FitsRecord(*pair.to, dest_.record_size())) return dberr::kWriteFieldFailed;
        }
        return dberr::kOk;
    }

    // Builds the destination image of one source record into `out`.
    int32_t Build(const uint8_t* image, int32_t serial, uint8_t* out) const {
        std::fill(out, out + dest_.record_size(), uint8_t(0));
        // A deleted record stays deleted in the copy.
        StoreI32(out, LoadI32(image) < 0 ? -serial : serial);
        for (const FieldPair& pair : pairs_) {
            const uint8_t* from = image + pair.from->offset;
            uint8_t* to = out + pair.to->offset;
            if (pair.from->IsChain()) {
                int32_t first_block = 0;
                if (int32_t code = CopyChain(LoadI32(from), &first_block)) return code;
                StoreI32(to, first_block);
            } else if (pair.from->type == pair.to->type) {
                std::copy_n(from, std::min(pair.from->Size(), pair.to->Size()), to);
            } else {
                const std::string bytes = ConvertNumericField(from, pair.from->type, pair.to->type);
                std::copy_n(bytes.data(), std::min<size_t>(bytes.size(), size_t(pair.to->Size())), to);
            }
        }
        return dberr::kOk;
    }

private:
    int32_t CopyChain(int32_t source_block, int32_t* dest_block) const {
        *dest_block = 0;
        if (source_block == 0) return dberr::kOk;
        std::string value;
        if (int32_t code = MemoStore(source_.memo_file()).Read(source_block, &value)) return code;
        return MemoStore(dest_.memo_file()).Write(value.data(), value.size(), 0, dest_block);
    }

    TableDatabase& source_;
    TableDatabase& dest_;
    std::vector<FieldPair> pairs_;
};

// Images built but not yet written, appended behind the destination's
// records in one write per batch. Only written records are counted.
class PendingRecords {
public:
    PendingRecords(TableDatabase& dest, int32_t count, int32_t next_serial)
        : dest_(dest), size_(size_t(dest.record_size())), written_(count), next_serial_(next_serial) {}

    int32_t next_serial() const { return next_serial_ + int32_t(images_.size() / size_); }
    int32_t pending() const { return int32_t(images_.size() / size_); }
    uint8_t* Add() {
        images_.resize(images_.size() + size_);
        return &images_[images_.size() - size_];
    }
    void DropLast() { images_.resize(images_.size() - size_); }

    int32_t Flush() {
        const int32_t n = pending();
        if (n == 0) return dberr::kOk;
        const int32_t code = dest_.WriteRecordImages(written_, images_.data(), n);
        if (code == dberr::kOk) {
            for (int32_t k = 0; k < n && dest_.index_count() > 0; ++k) {
                if (dest_.AddIndexKeys(&images_[size_t(k) * size_], written_ + k) != dberr::kOk) {
                    index_code_ = dberr::kIndexUpdateFailed;
                }
            }
            written_ += n;
            next_serial_ += n;
        }
        images_.clear();
        return code;
    }

    int32_t WriteCount() { return dest_.WriteRecordCount(written_, next_serial_); }
    int32_t index_code() const { return index_code_; }

private:
    TableDatabase& dest_;
    size_t size_;
    std::vector<uint8_t> images_;
    int32_t written_;
    int32_t next_serial_;
    int32_t index_code_ = dberr::kOk;
};

// What both copies do first, for as long as they copy: the paired fields
// checked, both databases locked whole, the record counts read, and the
// source's current record put back at the end.
class CopyScope {
public:
    CopyScope(TableDatabase& source, TableDatabase& dest, const RecordCopier& copier)
        : restore_(source) {
        if ((code_ = copier.CheckFields())) return;
        source_lock_.emplace(source);
        if ((code_ = source_lock_->code())) return;
        dest_lock_.emplace(dest);
        if ((code_ = dest_lock_->code())) return;
        int32_t unused = 1;
        if ((code_ = source.ReadRecordCount(&source_count_, &unused)) || source_count_ <= 0) return;
        code_ = dest.ReadRecordCount(&dest_count_, &next_serial_);
    }

    int32_t code() const { return code_; }
    // Nothing to copy (or nothing may be copied).
    bool done() const { return code_ != dberr::kOk || source_count_ <= 0; }
    int32_t source_count() const { return source_count_; }
    PendingRecords Pending(TableDatabase& dest) const { return PendingRecords(dest, dest_count_, next_serial_); }

private:
    CurrentRecordRestore restore_;
    std::optional<WholeDatabaseLock> source_lock_;
    std::optional<WholeDatabaseLock> dest_lock_;
    int32_t code_ = dberr::kOk;
    int32_t source_count_ = 0;
    int32_t dest_count_ = 0;
    int32_t next_serial_ = 1;
};

int32_t CopyRecords(TableDatabase& source, TableDatabase& dest, const RecordCondition& condition,
                    const std::vector<std::string>& field_names) {
    RecordCopier copier(source, dest, PairFields(source, dest, field_names));
    CopyScope scope(source, dest, copier);
    if (scope.done()) return scope.code();

    PendingRecords pending = scope.Pending(dest);
    const int32_t batch = dest.ScanBatchRecords();
    bool chain_failed = false;
    int32_t write_code = dberr::kOk;
    const int32_t scan_code = ScanRecords(source, scope.source_count(), [&](int32_t, const uint8_t* image) {
        if (condition) {
            RecordUnderTest under_test(source, image);
            if (!condition()) return int32_t(dberr::kOk);
        }
        const int32_t serial = pending.next_serial();
        if (int32_t code = copier.Build(image, serial, pending.Add())) {
            pending.DropLast();
            chain_failed = true;
            return code;
        }
        if (pending.pending() >= batch) write_code = pending.Flush();
        return write_code;
    });
    // A memo failure leaves the records copied so far uncounted; anything
    // else keeps and counts every record that was written whole.
    if (chain_failed) return scan_code;
    const int32_t flush_code = write_code == dberr::kOk ? pending.Flush() : dberr::kOk;
    const int32_t count_code = pending.WriteCount();
    for (int32_t code : {scan_code, flush_code, count_code, pending.index_code()}) {
        if (code != dberr::kOk) return code;
    }
    return dberr::kOk;
}

// The source records whose key was asked for, kept as images from the one
// scan of the source until they are written in the order of the keys.
class RecordsByKey {
public:
    RecordsByKey(const std::vector<std::string>& keys, size_t record_size) : size_(record_size) {
        for (const std::string& key : keys) offsets_.try_emplace(key);
    }

    void Keep(const std::string& key, const uint8_t* image) {
        const auto found = offsets_.find(key);
        if (found == offsets_.end()) return;
        found->second.push_back(images_.size());
        images_.insert(images_.end(), image, image + size_);
    }

    // The images of `key`, in source order.
    template <typename Visit>
    int32_t ForEach(const std::string& key, Visit visit) const {
        for (size_t offset : offsets_.at(key)) {
            if (int32_t code = visit(&images_[offset])) return code;
        }
        return dberr::kOk;
    }

private:
    size_t size_;
    std::unordered_map<std::string, std::vector<size_t>> offsets_;
    std::vector<uint8_t> images_;
};

int32_t CopyRecordsInKeyOrder(TableDatabase& source, TableDatabase& dest,
                              const std::function<std::string()>& record_key,
                              const std::vector<std::string>& keys) {
    RecordCopier copier(source, dest, PairFields(source, dest, {}));
    CopyScope scope(source, dest, copier);
    if (scope.done() || keys.empty()) return scope.code();

    RecordsByKey found(keys, size_t(source.record_size()));
    const int32_t scan_code = ScanRecords(source, scope.source_count(), [&](int32_t, const uint8_t* image) {
        RecordUnderTest under_test(source, image);
        found.Keep(record_key(), image);
        return int32_t(dberr::kOk);
    });

    // Records are built in the order the keys ask for, so that memo chains
    // and serials are given out as they would be key by key.
    PendingRecords pending = scope.Pending(dest);
    const int32_t batch = dest.ScanBatchRecords();
    int32_t copy_code = dberr::kOk;
    for (const std::string& key : keys) {
        copy_code = found.ForEach(key, [&](const uint8_t* image) {
            const int32_t serial = pending.next_serial();
            if (int32_t code = copier.Build(image, serial, pending.Add())) {
                pending.DropLast();
                return code;
            }
            return pending.pending() >= batch ? pending.Flush() : int32_t(dberr::kOk);
        });
        if (copy_code != dberr::kOk) break;
    }
    // Whatever stopped the copy, every record built whole is written and
    // counted: nothing that arrived is left uncounted behind the records.
    const int32_t flush_code = pending.Flush();
    const int32_t count_code = pending.WriteCount();
    for (int32_t code : {scan_code, copy_code, flush_code, count_code, pending.index_code()}) {
        if (code != dberr::kOk) return code;
    }
    return dberr::kOk;
}

// Runs copy(source, destination) with the source current, since a condition
// or record key reads the source through ReadField; the destination is
// current again afterwards.
template <typename Copy>
bool CopyFromSource(std::string_view source_name, Copy copy) {
    CommandResult result;
    DatabaseList& list = ProcessDatabaseList();
    TableDatabase* dest = list.Current();
    if (dest == nullptr) return result.Set(dberr::kNoCurrentDatabase);
    CurrentDatabaseRestore restore(list);
    if (int32_t code = list.Select(source_name)) return result.Set(code);
    return result.Set(copy(*list.Current(), *dest));
}

}  // namespace

bool AppendRecordsFrom(std::string_view source_name, const RecordCondition& condition,
                       const std::vector<std::string>& field_names) {
    return CopyFromSource(source_name, [&](TableDatabase& source, TableDatabase& dest) {
        return CopyRecords(source, dest, condition, field_names);
    });
}

bool AppendRecordsInKeyOrder(std::string_view source_name,
                             const std::function<std::string()>& record_key,
                             const std::vector<std::string>& keys) {
    return CopyFromSource(source_name, [&](TableDatabase& source, TableDatabase& dest) {
        return CopyRecordsInKeyOrder(source, dest, record_key, keys);
    });
}

}  // namespace store
