/*
 * Keeps a B+ tree of fixed-size keys and record numbers in a paged file, checked against the
 * database's record fields when opened. Open validates the header and maps each key field to a
 * record field; KeyOf turns a record image into a key, and Compare orders two keys field by field.
 * Insert, Remove, Reset and Entries each work through one Update, which takes the file lock,
 * rereads the header, caches pages and writes them back with the header at Commit. Page 0 holds
 * the header; other pages are leaves, inner pages or members of a doubly linked free list.
 */
#include "store/index_file.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_set>

#include "store/byte_order.h"
#include "store/database_error.h"
#include "store/database_names.h"
#include "store/file_locking.h"
#include "store/gbk_chars.h"

namespace store {
namespace {

constexpr int kMaxDepth = 64;        // deeper than any real tree: a loop
// The Update cache holds at most this many pages; when it is full, the least recently used pages,
// this many at a time, are written if dirty and dropped.
constexpr size_t kMaxCachedPages = 18;
constexpr size_t kPagesDroppedAtOnce = 3;

// A negative key type is a text of -type bytes, so -30 is a 30-byte text; other types take the
// size FieldSize gives them.
int32_t KeyFieldSize(int32_t type) { return type < 0 ? -type : FieldSize(type); }

template <typename T>
int Order(T a, T b) {
    // Three-way result from operator< alone, so values where neither is less than the other give
    // 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

void IndexFileHeader::EncodeTo(uint8_t* out) const {
    // Bytes the layout leaves between fields are zeroed, so two encodings of equal headers compare
    // equal byte for byte, which HeaderChanged depends on.
    std::memset(out, 0, index_format::kHeaderSize);
    std::memcpy(out, magic.data(), 4);
    StoreI32(out + 4, version);
    std::memcpy(out + 8, unused.data(), unused.size());
    StoreI32(out + 16, collation);
    StoreI32(out + 20, key_flags);
    StoreI32(out + 24, page_count);
    StoreI32(out + 28, free_page_count);
    StoreI32(out + 32, first_free_page);
    StoreI32(out + 36, root_page);
    StoreI32(out + 40, page_size);
    StoreI32(out + 44, key_size);
    StoreI32(out + 48, key_field_count);
    // Names take 17 bytes each from offset 52 and types 4 bytes each from offset 188, one slot per
    // entry of key_field_names whether used or not.
    for (size_t k = 0; k < key_field_names.size(); ++k) {
        std::memcpy(out + 52 + 17 * k, key_field_names[k].data(), 17);
        StoreI32(out + 188 + 4 * k, key_field_types[k]);
    }
    StoreI32(out + 220, reserved);
}

// The inverse of EncodeTo with no range checks; callers check the result with TreeFieldsInRange
// and their own tests.
IndexFileHeader IndexFileHeader::DecodeFrom(const uint8_t* in) {
    IndexFileHeader h;
    std::memcpy(h.magic.data(), in, 4);
    h.version = LoadI32(in + 4);
    std::memcpy(h.unused.data(), in + 8, h.unused.size());
    h.collation = LoadI32(in + 16);
    h.key_flags = LoadI32(in + 20);
    h.page_count = LoadI32(in + 24);
    h.free_page_count = LoadI32(in + 28);
    h.first_free_page = LoadI32(in + 32);
    h.root_page = LoadI32(in + 36);
    h.page_size = LoadI32(in + 40);
    h.key_size = LoadI32(in + 44);
    h.key_field_count = LoadI32(in + 48);
    for (size_t k = 0; k < h.key_field_names.size(); ++k) {
        std::memcpy(h.key_field_names[k].data(), in + 52 + 17 * k, 17);
        h.key_field_types[k] = LoadI32(in + 188 + 4 * k);
    }
    h.reserved = LoadI32(in + 220);
    return h;
}

IndexFile::IndexFile() = default;
IndexFile::~IndexFile() = default;

// ---------------------------------------------------------------- open

namespace {

// Range checks of a header read from disk; the header's own tree fields.
bool TreeFieldsInRange(const IndexFileHeader& h) {
    using namespace index_format;
    // Besides plain ranges, these keep every page number the tree starts from inside the file: the
    // root and the free-list head lie below page_count, the header page 0 is never the root, and a
    // free-list head of 0 means the list is empty.
    return h.collation >= 0 && h.collation <= 2 && h.key_flags >= 0 && h.key_flags <= 3 &&
           h.page_count >= 2 && h.free_page_count >= 0 && h.free_page_count < h.page_count &&
           h.first_free_page >= 0 && h.first_free_page < h.page_count && h.root_page >= 1 &&
           h.root_page < h.page_count && h.page_size >= kMinPageSize && h.page_size <= kMaxPageSize &&
           h.key_size >= 1 && h.key_size <= kMaxKeySize && h.key_field_count >= 1 &&
           h.key_field_count <= kMaxKeyFields;
}

}  // namespace

int32_t IndexFile::Open(FileSystem& fs, const std::string& path, FileAccess access, ShareMode share,
                        const std::vector<FieldDescriptor>& fields, const DatabaseHeader& database) {
    // Closing first means a failed Open leaves the object closed rather than still attached to a
    // previous file.
    Close();
    std::unique_ptr<File> file;
    if (OpenFileWithRetry(fs, path, access, share, OpenDisposition::kOpenExisting, &file) != dberr::kOk) {
        return dberr::kIndexOpenFailed;
    }
    // The header is read and checked under the file lock, which is let go again before Open
    // returns, whatever the checks found.
    if (int32_t code = LockFileRange(*file, -1, true)) return code;
    std::vector<KeyField> key_fields;
    IndexFileHeader h;
    auto checks = [&]() -> int32_t {
        uint8_t bytes[index_format::kHeaderSize];
        size_t got = 0;
        if (file->ReadAt(0, bytes, sizeof bytes, &got) != FileError::kNone || got < sizeof bytes) {
            return dberr::kNotIndexFile;
        }
        h = IndexFileHeader::DecodeFrom(bytes);
        if (std::memcmp(h.magic.data(), format::kIndexMagic, 4) != 0) return dberr::kNotIndexFile;
        if (h.version != database.version) return dberr::kIndexVersionMismatch;
        if (!TreeFieldsInRange(h)) return dberr::kNotIndexFile;
        int32_t key_size = 0;
        for (int32_t k = 0; k < h.key_field_count; ++k) {
            const auto& raw_name = h.key_field_names[size_t(k)];
            // A name must end in a NUL within its 17 bytes; otherwise building the string from it
            // below would read past the array.
            if (std::find(raw_name.begin(), raw_name.end(), '\0') == raw_name.end()) {
                return dberr::kNotIndexFile;
            }
            const std::string name(raw_name.data());
            const int32_t type = h.key_field_types[size_t(k)];
            // Type 0 and types above 9 are refused; a negative type is a text whose length may not
            // exceed the longest text a record field may hold.
            if (name.empty() || type == 0 || type > 9 || type < -format::kMaxTextLength) {
                return dberr::kNotIndexFile;
            }
            for (int32_t j = 0; j < k; ++j) {
                // Two key fields whose names differ only in ASCII case would resolve to the same
                // record field, so such a header is refused.
                if (EqualIgnoringAsciiCaseGbk(name, h.key_field_names[size_t(j)].data())) {
                    return dberr::kNotIndexFile;
                }
            }
            const auto field = std::find_if(fields.begin(), fields.end(), [&](const FieldDescriptor& f) {
                return EqualIgnoringAsciiCaseGbk(f.Name(), name);
            });
            if (field == fields.end()) return dberr::kIndexFieldMissing;
            // A negative type must match a text field of exactly -type bytes; a positive one must
            // match the field's type and that type's size.
            const int32_t field_type = type < 0 ? static_cast<int32_t>(FieldType::kText) : type;
            if (field->type != field_type) return dberr::kIndexFieldTypeMismatch;
            if (field->Size() != KeyFieldSize(type)) return dberr::kIndexFieldSizeMismatch;
            // The key field must lie inside the record, or KeyOf would read past the record image;
            // the sum is taken in 64 bits so a large offset cannot overflow.
            if (int64_t(field->offset) + field->Size() > database.record_size) return dberr::kNotIndexFile;
            key_fields.push_back({field->type, field->offset, field->Size()});
            key_size += field->Size();
        }
        // The header's key size must equal the key fields' sizes added up, since keys are stored
        // and compared as exactly that many bytes.
        if (key_size != h.key_size) return dberr::kNotIndexFile;
        int64_t length = 0;
        if (file->Length(&length) != FileError::kNone) return dberr::kNotIndexFile;
        // Every page the header counts must exist in the file; trailing bytes beyond them are
        // allowed.
        if (length / h.page_size < h.page_count) return dberr::kIndexFileSizeWrong;
        return dberr::kOk;
    };
    int32_t code = checks();
    // Unlocking happens on every path, but its failure is reported only when the checks themselves
    // passed, so a check's own code is never hidden.
    const int32_t unlock = LockFileRange(*file, -1, false);
    if (code == dberr::kOk) code = unlock;
    if (code != dberr::kOk) return code;
    // Only a fully checked file replaces the object's state.
    file_ = std::move(file);
    path_ = path;
    header_ = h;
    key_fields_ = std::move(key_fields);
    return dberr::kOk;
}

void IndexFile::Close() {
    file_.reset();
    path_.clear();
    key_fields_.clear();
    header_ = IndexFileHeader();
}

// ---------------------------------------------------------------- keys

std::string IndexFile::KeyOf(const uint8_t* image) const {
    // Concatenates each key field's bytes from the record image in key order, so the key is
    // exactly the header's key_size long. Texts are normalised as key_flags ask, logical fields
    // become 0 or 1, and other fields are copied as they are.
    std::string key;
    for (const KeyField& field : key_fields_) {
        std::string part(reinterpret_cast<const char*>(image) + field.offset, size_t(field.size));
        if (field.type == static_cast<int32_t>(FieldType::kText)) {
            // Bytes behind the text's NUL are left-overs of older texts.
            part.resize(std::min(part.size(), part.find('\0')));
            std::string normal;
            for (size_t i = 0; i < part.size(); ++i) {
                const auto c = static_cast<uint8_t>(part[i]);
                if (GbkCharLength(part, i) == 2) {
                    const auto trail = static_cast<uint8_t>(part[i + 1]);
                    const bool full_width_space = c == 0xA1 && trail == 0xA1;
                    // With the drop-spaces flag the full-width space 0xA1 0xA1 is dropped like the
                    // ASCII space; other double-byte characters are kept whole, and their trail
                    // bytes are never case-folded.
                    if (!(full_width_space && (header_.key_flags & index_format::kDropSpaces))) {
                        // Collations 1 and 2 sort characters with lead bytes
                        // 0xB0..0xF7 by a sort code; this system's tables give
                        // each character its own GB2312 code, whose order is
                        // already the pinyin order of the level-1 characters.
                        normal += char(c);
                        normal += char(trail);
                    }
                    ++i;
                    continue;
                }
                if (c == ' ' && (header_.key_flags & index_format::kDropSpaces)) continue;
                // Case folding raises lowercase to uppercase, so "abc" and "ABC" give the same
                // key.
                if ((header_.key_flags & index_format::kFoldAsciiCase) && c >= 'a' && c <= 'z') {
                    normal += char(c - 32);
                } else {
                    normal += char(c);
                }
            }
            // Dropped spaces shorten the text, and padding with NULs back to the field size keeps
            // every key the same length: "A B" in a 5-byte field with spaces dropped becomes "AB"
            // and three NULs.
            normal.resize(size_t(field.size), '\0');
            part = normal;
        } else if (field.type == static_cast<int32_t>(FieldType::kLogical)) {
            // Any nonzero byte counts as true, so all true values give the same key byte.
            part[0] = part[0] != 0 ? '\1' : '\0';
        }
        key += part;
    }
    return key;
}

// Returns -1, 0 or 1 for two keys laid out as KeyOf builds them, walking fields in order and
// stopping at the first that differs. Numbers compare by value as signed or floating types, so a
// negative integer sorts before a positive one even though its bytes are larger.
int IndexFile::Compare(const uint8_t* a, const uint8_t* b) const {
    size_t at = 0;
    for (const KeyField& field : key_fields_) {
        const uint8_t* x = a + at;
        const uint8_t* y = b + at;
        int order = 0;
        switch (static_cast<FieldType>(field.type)) {
            case FieldType::kByte: order = Order(x[0], y[0]); break;
            case FieldType::kShort: order = Order(int16_t(LoadU16(x)), int16_t(LoadU16(y))); break;
            case FieldType::kInteger: order = Order(LoadI32(x), LoadI32(y)); break;
            case FieldType::kInt64: order = Order(int64_t(LoadU64(x)), int64_t(LoadU64(y))); break;
            case FieldType::kFloat: order = Order(LoadFloat(x), LoadFloat(y)); break;
            case FieldType::kDouble:
            case FieldType::kDateTime: order = Order(LoadDouble(x), LoadDouble(y)); break;
            case FieldType::kLogical: order = Order(x[0] != 0, y[0] != 0); break;
            case FieldType::kSubroutinePointer: order = Order(LoadU32(x), LoadU32(y)); break;
            // Texts and any other types compare as raw unsigned bytes; memcmp's sign is narrowed
            // to -1, 0 or 1.
            default: order = std::memcmp(x, y, size_t(field.size)); order = Order(order, 0); break;
        }
        if (order != 0) return order;
        at += size_t(field.size);
    }
    return 0;
}

// ---------------------------------------------------------------- pages

namespace {

// A tree page decoded: a leaf's records and keys, or an inner page's
// children (one more than its keys) and keys.
struct Node {
    // In a leaf numbers[i] is the record of keys[i]; in an inner page numbers[i] is the child left
    // of keys[i] and the last number the child right of the last key.
    bool inner = false;
    std::vector<int32_t> numbers;
    std::vector<std::string> keys;
};

}  // namespace

// One update of the file: the file locked whole, the header read afresh,
// pages cached (at most 18) and written back with the header at Commit.
class IndexFile::Update {
public:
    // Needs an open index, since it keeps a reference to the index's file.
    explicit Update(IndexFile& index) : index_(index), file_(*index.file_) {}

    // An Update that fails or is abandoned still lets go of the lock; cached pages not yet written
    // are discarded with it.
    ~Update() {
        if (locked_) LockFileRange(file_, -1, false);
    }

    int32_t Begin() {
        // The lock is held from here until the Update is destroyed, across every load, store and
        // the commit.
        if (int32_t code = LockFileRange(file_, -1, true)) return code;
        locked_ = true;
        uint8_t bytes[index_format::kHeaderSize];
        size_t got = 0;
        if (file_.ReadAt(0, bytes, sizeof bytes, &got) != FileError::kNone || got < sizeof bytes) {
            return dberr::kIndexAccessFailed;
        }
        h_ = IndexFileHeader::DecodeFrom(bytes);
        // Another process may have changed the tree, never its shape.
        if (!TreeFieldsInRange(h_) || h_.page_size != index_.header_.page_size ||
            h_.key_size != index_.header_.key_size) {
            return dberr::kIndexAccessFailed;
        }
        // Kept to tell at Commit whether the header changed and whether the page count shrank.
        original_ = h_;
        entry_size_ = 4 + size_t(h_.key_size);
        // A page holds a 4-byte flags-and-count head, entries of a 4-byte number and a key, and an
        // inner page's trailing 4-byte child; page size 512 and key size 10 give 14-byte entries
        // and (512-8)/14 = 36 keys.
        max_keys_ = (size_t(h_.page_size) - 8) / entry_size_;
        return dberr::kOk;
    }

    // Writes every dirty cached page, then the header only if it differs from what Begin read,
    // then shortens the file if pages were cut off; only after all of these succeed does the index
    // take the new header.
    int32_t Commit() {
        for (auto& [number, page] : cache_) {
            if (int32_t code = WritePage(number, page)) return code;
        }
        if (HeaderChanged()) {
            uint8_t bytes[index_format::kHeaderSize];
            h_.EncodeTo(bytes);
            if (file_.WriteAt(0, bytes, sizeof bytes) != FileError::kNone) return dberr::kIndexAccessFailed;
        }
        // Only a page count below the one Begin read shortens the file.
        if (h_.page_count < original_.page_count &&
            file_.SetLength(int64_t(h_.page_count) * h_.page_size) != FileError::kNone) {
            return dberr::kIndexAccessFailed;
        }
        index_.header_ = h_;
        return dberr::kOk;
    }

    IndexFileHeader& header() { return h_; }
    size_t max_keys() const { return max_keys_; }
    // Page 0 is the header, so tree and free pages are numbered 1 to page_count-1.
    bool InRange(int32_t page) const { return page >= 1 && page < h_.page_count; }

    int32_t Load(int32_t number, Node* node) {
        std::vector<uint8_t>* bytes;
        if (int32_t code = PageBytes(number, &bytes)) return code;
        const uint8_t* p = bytes->data();
        const uint16_t flags = LoadU16(p);
        const size_t count = LoadU16(p + 2);
        // Any flag bit other than the inner bit, or more keys than a page can hold, counts as a
        // damaged page.
        if ((flags & ~index_format::kInnerPage) != 0 || count > max_keys_) return dberr::kIndexAccessFailed;
        node->inner = flags & index_format::kInnerPage;
        node->numbers.clear();
        node->keys.clear();
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* entry = p + 4 + i * entry_size_;
            node->numbers.push_back(LoadI32(entry));
            node->keys.emplace_back(reinterpret_cast<const char*>(entry + 4), size_t(h_.key_size));
        }
        if (node->inner) {
            // An inner page's last child sits right after its entries; every child is checked so a
            // damaged number is refused before it is followed.
            node->numbers.push_back(LoadI32(p + 4 + count * entry_size_));
            for (int32_t child : node->numbers) {
                if (!InRange(child)) return dberr::kIndexAccessFailed;
            }
        }
        return dberr::kOk;
    }

    int32_t Store(int32_t number, const Node& node) {
        std::vector<uint8_t>* bytes;
        // The page is overwritten whole, so an uncached page is not read from disk first.
        if (int32_t code = PageBytes(number, &bytes, /*fresh=*/true)) return code;
        uint8_t* p = bytes->data();
        std::fill(bytes->begin(), bytes->end(), 0);
        StoreU16(p, node.inner ? index_format::kInnerPage : 0);
        // Insert splits a page before storing it, so the count stored here never exceeds max_keys.
        StoreU16(p + 2, uint16_t(node.keys.size()));
        for (size_t i = 0; i < node.keys.size(); ++i) {
            uint8_t* entry = p + 4 + i * entry_size_;
            StoreI32(entry, node.numbers[i]);
            std::memcpy(entry + 4, node.keys[i].data(), size_t(h_.key_size));
        }
        if (node.inner) StoreI32(p + 4 + node.keys.size() * entry_size_, node.numbers.back());
        cache_[number].dirty = true;
        return dberr::kOk;
    }

    int32_t Allocate(int32_t* number) {
        // A free page is reused from the head of the list: its next link at offset 8 becomes the
        // head, and that page's previous link at offset 4 is cleared.
        if (h_.first_free_page != 0) {
            const int32_t page = h_.first_free_page;
            std::vector<uint8_t>* bytes;
            if (int32_t code = PageBytes(page, &bytes)) return code;
            const int32_t next = LoadI32(bytes->data() + 8);
            if (LoadU16(bytes->data()) != index_format::kFreePage || next < 0 || next >= h_.page_count) {
                return dberr::kIndexAccessFailed;
            }
            h_.first_free_page = next;
            h_.free_page_count = std::max(h_.free_page_count - 1, 0);
            if (next != 0) {
                if (int32_t code = SetFreeLink(next, 4, 0)) return code;
            }
            *number = page;
            return dberr::kOk;
        }
        // Without free pages the next page number is taken; page_count grows before the page is
        // stored, which InRange requires.
        if (h_.page_count == INT32_MAX) return dberr::kIndexAccessFailed;
        *number = h_.page_count++;
        return dberr::kOk;
    }

    // Puts a page at the head of the free list; a freed last page is cut
    // off with the free pages before it.
    int32_t Free(int32_t number) {
        std::vector<uint8_t>* bytes;
        if (int32_t code = PageBytes(number, &bytes, /*fresh=*/true)) return code;
        std::fill(bytes->begin(), bytes->end(), 0);
        StoreU16(bytes->data(), index_format::kFreePage);
        StoreI32(bytes->data() + 8, h_.first_free_page);
        cache_[number].dirty = true;
        if (h_.first_free_page != 0) {
            if (int32_t code = SetFreeLink(h_.first_free_page, 4, number)) return code;
        }
        h_.first_free_page = number;
        ++h_.free_page_count;
        // Only freeing the page at the end of the file lets the file shrink.
        if (number != h_.page_count - 1) return dberr::kOk;
        int32_t last = h_.page_count - 1;
        // Walks down from the last page while pages are free, unlinking each, and stops at the
        // root or a used page; with page_count 10, pages 9 and 8 free and 7 in use, both are
        // unlinked and page_count becomes 8.
        for (; last >= 1 && last != h_.root_page; --last) {
            if (int32_t code = PageBytes(last, &bytes)) return code;
            if (LoadU16(bytes->data()) != index_format::kFreePage) break;
            if (int32_t code = UnlinkFree(last, LoadI32(bytes->data() + 4), LoadI32(bytes->data() + 8))) {
                return code;
            }
        }
        h_.page_count = last + 1;
        // Cached copies of the cut pages are dropped unwritten, so Commit does not write past the
        // new end.
        std::erase_if(cache_, [&](const auto& entry) { return entry.first >= h_.page_count; });
        return dberr::kOk;
    }

private:
    // age is the clock value of the page's last access, used to find the least recently used
    // pages.
    struct CachedPage {
        std::vector<uint8_t> bytes;
        bool dirty = false;
        uint64_t age = 0;
    };

    bool HeaderChanged() const {
        uint8_t a[index_format::kHeaderSize], b[index_format::kHeaderSize];
        h_.EncodeTo(a);
        original_.EncodeTo(b);
        return std::memcmp(a, b, sizeof a) != 0;
    }

    int32_t WritePage(int32_t number, CachedPage& page) {
        // Clean pages are skipped, so a page that was only read costs no write.
        if (!page.dirty) return dberr::kOk;
        if (file_.WriteAt(int64_t(number) * h_.page_size, page.bytes.data(), page.bytes.size()) !=
            FileError::kNone) {
            return dberr::kIndexAccessFailed;
        }
        page.dirty = false;
        return dberr::kOk;
    }

    // The cached bytes of a page, read when not cached (or zero bytes for a
    // page about to be overwritten whole).
    int32_t PageBytes(int32_t number, std::vector<uint8_t>** bytes, bool fresh = false) {
        if (!InRange(number)) return dberr::kIndexAccessFailed;
        auto it = cache_.find(number);
        if (it == cache_.end()) {
            // A miss in a full cache first writes out and drops the oldest pages.
            if (cache_.size() >= kMaxCachedPages) {
                if (int32_t code = DropOldest()) return code;
            }
            CachedPage page;
            page.bytes.assign(size_t(h_.page_size), 0);
            if (!fresh) {
                size_t got = 0;
                if (file_.ReadAt(int64_t(number) * h_.page_size, page.bytes.data(), page.bytes.size(),
                                 &got) != FileError::kNone ||
                    got < page.bytes.size()) {
                    return dberr::kIndexAccessFailed;
                }
            }
            it = cache_.emplace(number, std::move(page)).first;
        }
        // Every access, hit or miss, renews the page's age.
        it->second.age = ++clock_;
        *bytes = &it->second.bytes;
        return dberr::kOk;
    }

    int32_t DropOldest() {
        for (size_t k = 0; k < kPagesDroppedAtOnce && !cache_.empty(); ++k) {
            auto oldest = std::min_element(cache_.begin(), cache_.end(), [](const auto& a, const auto& b) {
                return a.second.age < b.second.age;
            });
            // A failed write stops the dropping and leaves that page cached.
            if (int32_t code = WritePage(oldest->first, oldest->second)) return code;
            cache_.erase(oldest);
        }
        return dberr::kOk;
    }

    // Sets a free page's previous link (offset 4) or next link (offset 8), refusing when the page
    // is not marked free.
    int32_t SetFreeLink(int32_t page, size_t at, int32_t value) {
        std::vector<uint8_t>* bytes;
        if (int32_t code = PageBytes(page, &bytes)) return code;
        if (LoadU16(bytes->data()) != index_format::kFreePage) return dberr::kIndexAccessFailed;
        StoreI32(bytes->data() + at, value);
        cache_[page].dirty = true;
        return dberr::kOk;
    }

    int32_t UnlinkFree(int32_t page, int32_t previous, int32_t next) {
        // Taking the head moves the head to its next page and clears that page's previous link;
        // otherwise the neighbours are linked around the page, an out-of-range link being read as
        // 0, meaning none.
        if (page == h_.first_free_page) {
            h_.first_free_page = InRange(next) ? next : 0;
            if (h_.first_free_page != 0) {
                if (int32_t code = SetFreeLink(h_.first_free_page, 4, 0)) return code;
            }
        } else {
            if (InRange(previous)) {
                if (int32_t code = SetFreeLink(previous, 8, InRange(next) ? next : 0)) return code;
            }
            if (InRange(next)) {
                if (int32_t code = SetFreeLink(next, 4, InRange(previous) ? previous : 0)) return code;
            }
        }
        // The count is clamped at 0 so a damaged count never goes negative.
        h_.free_page_count = std::max(h_.free_page_count - 1, 0);
        return dberr::kOk;
    }

    IndexFile& index_;
    File& file_;
    bool locked_ = false;
    IndexFileHeader h_;
    IndexFileHeader original_;
    size_t entry_size_ = 0;
    size_t max_keys_ = 0;
    std::map<int32_t, CachedPage> cache_;
    uint64_t clock_ = 0;
};

// ---------------------------------------------------------------- tree

namespace {

struct Split {
    bool happened = false;
    std::string key;   // the separator that moves up
    int32_t right = 0; // the new page right of it
};

}  // namespace

// Adds key with record by descending from the root to the leaf where it belongs, all within one
// Update. A page that overflows splits in two and hands a separator and its new right page to its
// parent, and a split root gets a new root above it. The key must be key_size bytes, as KeyOf
// builds it.
int32_t IndexFile::Insert(const std::string& key, int32_t record) {
    if (!file_) return dberr::kIndexAddFailed;
    if (int32_t(key.size()) != header_.key_size) return dberr::kIndexAddFailed;
    Update u(*this);
    if (int32_t code = u.Begin()) return code;
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    // True when the new key sorts before a, so find_if yields the first stored key greater than
    // it.
    auto less = [&](const std::string& a) { return Compare(k, reinterpret_cast<const uint8_t*>(a.data())) < 0; };

    std::function<int32_t(int32_t, int, Split*)> insert = [&](int32_t page, int depth, Split* split) -> int32_t {
        if (depth > kMaxDepth) return dberr::kIndexAccessFailed;
        Node node;
        if (int32_t code = u.Load(page, &node)) return code;
        // Equal keys go behind their equals.
        const size_t at = size_t(std::find_if(node.keys.begin(), node.keys.end(), less) - node.keys.begin());
        if (node.inner) {
            Split below;
            // The child left of the first greater key is the one whose range holds the new key.
            if (int32_t code = insert(node.numbers[at], depth + 1, &below)) return code;
            if (!below.happened) return dberr::kOk;
            node.keys.insert(node.keys.begin() + long(at), below.key);
            node.numbers.insert(node.numbers.begin() + long(at) + 1, below.right);
        } else {
            node.keys.insert(node.keys.begin() + long(at), key);
            node.numbers.insert(node.numbers.begin() + long(at), record);
        }
        if (node.keys.size() <= u.max_keys()) return u.Store(page, node);

        Node right;
        right.inner = node.inner;
        // A leaf with 4 keys keeps 2, gives 2 to the right page, and sends a copy of the right
        // page's first key up. An inner page with keys k0..k3 and children c0..c4 keeps k0 k1 with
        // c0..c2, gives k3 with c3 c4 to the right, and moves k2 up without keeping it.
        const size_t half = node.keys.size() / 2;
        if (node.inner) {
            split->key = node.keys[half];
            right.keys.assign(node.keys.begin() + long(half) + 1, node.keys.end());
            right.numbers.assign(node.numbers.begin() + long(half) + 1, node.numbers.end());
            node.keys.resize(half);
            node.numbers.resize(half + 1);
        } else {
            right.keys.assign(node.keys.begin() + long(half), node.keys.end());
            right.numbers.assign(node.numbers.begin() + long(half), node.numbers.end());
            node.keys.resize(half);
            node.numbers.resize(half);
            split->key = right.keys.front();
        }
        // The new page is allocated before either half is stored, so a failed allocation stores
        // nothing.
        if (int32_t code = u.Allocate(&split->right)) return code;
        if (int32_t code = u.Store(page, node)) return code;
        if (int32_t code = u.Store(split->right, right)) return code;
        split->happened = true;
        return dberr::kOk;
    };

    Split top;
    const int32_t root = u.header().root_page;
    if (int32_t code = insert(root, 0, &top)) return code;
    // A split root gets a new inner root with the old root on its left and the new page on its
    // right; root_page changes, so Commit writes the header.
    if (top.happened) {
        Node new_root;
        new_root.inner = true;
        new_root.keys = {top.key};
        new_root.numbers = {root, top.right};
        int32_t page = 0;
        if (int32_t code = u.Allocate(&page)) return code;
        if (int32_t code = u.Store(page, new_root)) return code;
        u.header().root_page = page;
    }
    return u.Commit();
}

// Removes the one entry with both this key and this record, returning kIndexEntryNotFound when
// none matches. Pages left empty are freed and their parent lets go of them; pages are never
// merged, so a page may stay with few keys.
int32_t IndexFile::Remove(const std::string& key, int32_t record) {
    if (!file_) return dberr::kIndexAccessFailed;
    if (int32_t(key.size()) != header_.key_size) return dberr::kIndexEntryNotFound;
    Update u(*this);
    if (int32_t code = u.Begin()) return code;
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    auto compare = [&](const std::string& a) { return Compare(k, reinterpret_cast<const uint8_t*>(a.data())); };

    // found: the entry was removed below page; emptied: page holds nothing
    // any more and its parent lets go of it.
    std::function<int32_t(int32_t, int, bool*, bool*)> remove =
        [&](int32_t page, int depth, bool* found, bool* emptied) -> int32_t {
        if (depth > kMaxDepth) return dberr::kIndexAccessFailed;
        Node node;
        if (int32_t code = u.Load(page, &node)) return code;
        if (!node.inner) {
            for (size_t i = 0; i < node.keys.size(); ++i) {
                if (node.numbers[i] == record && compare(node.keys[i]) == 0) {
                    node.keys.erase(node.keys.begin() + long(i));
                    node.numbers.erase(node.numbers.begin() + long(i));
                    *found = true;
                    *emptied = node.keys.empty();
                    return u.Store(page, node);
                }
            }
            return dberr::kOk;
        }
        // Equal keys may sit on either side of an equal separator.
        for (size_t c = 0; c < node.numbers.size() && !*found; ++c) {
            // Child c covers keys from keys[c-1] to keys[c], both ends included. A key below
            // keys[c-1] cannot be in this or any later child, so the walk stops; a key above
            // keys[c] belongs further right. Several children may be tried until the entry is
            // found.
            if (c > 0 && compare(node.keys[c - 1]) < 0) break;
            if (c < node.keys.size() && compare(node.keys[c]) > 0) continue;
            bool child_emptied = false;
            if (int32_t code = remove(node.numbers[c], depth + 1, found, &child_emptied)) return code;
            // A child that still holds entries changes nothing in this page; a set found flag ends
            // the loop.
            if (!child_emptied) continue;
            if (int32_t code = u.Free(node.numbers[c])) return code;
            node.numbers.erase(node.numbers.begin() + long(c));
            // The key on the child's left goes with it, or the first key for the leftmost child:
            // children A B C with keys k1 k2 and B emptied leave A C with k2.
            if (!node.keys.empty()) node.keys.erase(node.keys.begin() + long(c > 0 ? c - 1 : 0));
            *emptied = node.numbers.empty();
            // An inner page left with no children is not stored; its parent frees it in turn.
            if (*emptied) return dberr::kOk;
            return u.Store(page, node);
        }
        return dberr::kOk;
    };

    bool found = false, emptied = false;
    const int32_t root = u.header().root_page;
    if (int32_t code = remove(root, 0, &found, &emptied)) return code;
    if (!found) return dberr::kIndexEntryNotFound;
    Node top;
    // Only a root whose whole tree emptied reaches here; it stays the root as an empty leaf.
    if (emptied) {
        if (int32_t code = u.Store(root, Node{})) return code;  // an empty leaf
    } else if (int32_t code = u.Load(root, &top)) {
        return code;
    } else if (top.inner && top.keys.empty()) {
        u.header().root_page = top.numbers.front();
        if (int32_t code2 = u.Free(root)) return code2;
    }
    return u.Commit();
}

// Empties the index down to the header and an empty leaf root at page 1, dropping the free list.
int32_t IndexFile::Reset() {
    if (!file_) return dberr::kIndexCreateFailed;
    Update u(*this);
    if (int32_t code = u.Begin()) return code;
    IndexFileHeader& h = u.header();
    h.page_count = 2;
    h.free_page_count = 0;
    h.first_free_page = 0;
    h.root_page = 1;
    if (int32_t code = u.Store(1, Node{})) return code;
    if (int32_t code = u.Commit()) return code;
    // Commit cuts only a tree that shrank from what it found.
    return file_->SetLength(2 * int64_t(h.page_size)) == FileError::kNone ? dberr::kOk
                                                                         : dberr::kIndexCreateFailed;
}

// Fills entries with every leaf entry in key order by a depth-first walk. The Update serves only
// for its lock, header and cache and is never committed, so nothing is written.
int32_t IndexFile::Entries(std::vector<std::pair<std::string, int32_t>>* entries) {
    entries->clear();
    if (!file_) return dberr::kIndexAccessFailed;
    Update u(*this);
    if (int32_t code = u.Begin()) return code;
    std::unordered_set<int32_t> seen;
    std::function<int32_t(int32_t, int)> walk = [&](int32_t page, int depth) -> int32_t {
        // A page met twice, or a tree deeper than any real one: a loop.
        if (depth > kMaxDepth || !seen.insert(page).second) return dberr::kIndexAccessFailed;
        Node node;
        if (int32_t code = u.Load(page, &node)) return code;
        if (!node.inner) {
            for (size_t i = 0; i < node.keys.size(); ++i) entries->emplace_back(node.keys[i], node.numbers[i]);
            return dberr::kOk;
        }
        for (int32_t child : node.numbers) {
            if (int32_t code = walk(child, depth + 1)) return code;
        }
        return dberr::kOk;
    };
    return walk(u.header().root_page, 0);
}

}  // namespace store
