/*
 * Checks B-tree index files kept beside a table database. It covers keys following appends and
 * record writes, removal emptying the tree, header checks at open, and a loop in the tree being
 * reported. The fixture creates a table with an integer n, an 8-byte text name and a memo, and
 * writes an index header plus zeroed pages by hand. It then opens the database with that index and
 * reads the keys back through Entries, decoding each into its 4-byte number and NUL-ended name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "database_fixture.h"
#include "store/byte_order.h"
#include "store/database_error.h"
#include "store/index_file.h"
#include "store/table_database.h"

namespace store {
namespace {

using testing::ScratchFolder;

// Records of an integer "n" and an 8-byte text "name"; indexes are written
// by hand, as nothing in the system creates one.
class IndexFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Field positions 0, 1 and 2 here are the ones Values and the memo write refer to.
        ASSERT_EQ(CreateDatabaseFiles(dir_ / "t.edb", {{"n", 3, 0}, {"name", 10, 8}, {"memo", 12, 0}}), 0);
    }

    IndexFileHeader Header() const {
        IndexFileHeader h;
        // key_size 12 is the 4 bytes of n plus the 8 of name. name's type is given as -8, matching
        // its length, which the size case in HeaderChecksAtOpen varies together with key_size.
        h.version = 0x10000;
        h.key_flags = index_format::kFoldAsciiCase | index_format::kDropSpaces;
        h.page_size = 512;
        h.key_size = 12;
        h.key_field_count = 2;
        std::memcpy(h.key_field_names[0].data(), "n", 2);
        std::memcpy(h.key_field_names[1].data(), "name", 5);
        h.key_field_types = {3, -8};
        return h;
    }

    void WriteIndex(const IndexFileHeader& h, const std::string& name = "idx.ENX") {
        // Two pages of page_size bytes, with the header encoded at the start and everything else
        // zero. A page_count above two is therefore beyond the file.
        std::string bytes(size_t(h.page_size) * 2, '\0');
        h.EncodeTo(reinterpret_cast<uint8_t*>(bytes.data()));
        testing::WriteBytes(dir_ / name, bytes);
    }

    int32_t Open(const std::vector<std::string>& index_files) {
        TableDatabase::OpenRequest request;
        request.full_path = dir_ / "t.edb";
        request.index_files = index_files;
        return db_.Open(DefaultFileSystem(), request);
    }

    static std::vector<FieldWrite> Values(int32_t n, const std::string& name) {
        std::string number(4, '\0');
        StoreI32(reinterpret_cast<uint8_t*>(number.data()), n);
        // A name shorter than 8 bytes gets one NUL after it, so r 3x is written as 5 bytes. A
        // longer name is cut to 8.
        return {{0, number}, {1, name.size() < 8 ? name + '\0' : name.substr(0, 8)}};
    }

    // The index's (n, name) pairs with their records, in index order.
    std::vector<std::pair<std::pair<int32_t, std::string>, int32_t>> Entries() {
        std::vector<std::pair<std::string, int32_t>> raw;
        EXPECT_EQ(db_.index_at(0)->Entries(&raw), 0);
        std::vector<std::pair<std::pair<int32_t, std::string>, int32_t>> out;
        for (const auto& [key, record] : raw) {
            const std::string name = key.substr(4);
            // The first 4 key bytes decode as n, and the name ends at its first NUL.
            out.push_back({{LoadI32(reinterpret_cast<const uint8_t*>(key.data())), name.substr(0, name.find('\0'))},
                           record});
        }
        return out;
    }

    ScratchFolder dir_;
    TableDatabase db_;
};

TEST_F(IndexFileTest, KeysFollowAppendsAndWritesThroughSplits) {
    WriteIndex(Header());
    ASSERT_EQ(Open({"idx"}), 0);  // default extension, the database's folder
    EXPECT_EQ(db_.current_index(), 0);
    EXPECT_EQ(db_.index_names(), std::vector<std::string>{"idx"});

    std::map<int32_t, std::pair<int32_t, std::string>> expected;
    for (int32_t k = 0; k < 600; ++k) {
        // k * 37 % 50 gives only 50 values over 600 records (k = 3 gives 11), so many keys share n
        // and are ordered by name.
        const int32_t n = (k * 37) % 50;  // many equal numbers
        const std::string name = "r " + std::to_string(k % 7) + "x";
        ASSERT_EQ(db_.AppendRecord(Values(n, name)), 0) << k;
        expected[k] = {n, "R" + std::to_string(k % 7) + "X"};  // spaces dropped, letters folded
    }
    // Every third record gets a new key, so its old entry must be removed and the new one
    // inserted.
    for (int32_t k = 0; k < 600; k += 3) {
        ASSERT_EQ(db_.WriteRecord(k, Values(1000 - k, "w")), 0) << k;
        expected[k] = {1000 - k, "W"};
    }
    // A write that leaves the key as it was touches no index entry.
    ASSERT_EQ(db_.WriteRecord(1, {{2, "memo text"}}), 0);

    auto entries = Entries();
    ASSERT_EQ(entries.size(), 600u);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    for (const auto& [key, record] : entries) EXPECT_EQ(expected[record], key) << record;
    // More than 40 pages shows that the 600 keys forced page splits.
    EXPECT_GT(db_.index_at(0)->header().page_count, 40);

    // A rebuild gives the same entries.
    ASSERT_EQ(db_.RebuildIndexes(), 0);
    auto rebuilt = Entries();
    // Entries with equal keys may come back in another order after a rebuild, so both lists are
    // compared after sorting by record.
    auto by_record = [](auto v) {
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        return v;
    };
    EXPECT_EQ(by_record(rebuilt), by_record(entries));
}

TEST_F(IndexFileTest, RemovingEveryKeyLeavesAnEmptyTree) {
    WriteIndex(Header());
    ASSERT_EQ(Open({"idx.ENX"}), 0);
    IndexFile& index = *db_.index_at(0);
    std::vector<std::string> keys;
    for (int32_t k = 0; k < 300; ++k) {
        // A 12-byte key with n = k % 10 at the start and a letter at byte 4. Keys repeat: k = 0
        // and k = 260 share n 0 and letter A.
        std::string key(12, '\0');
        StoreI32(reinterpret_cast<uint8_t*>(key.data()), k % 10);
        key[4] = char('A' + k % 26);
        keys.push_back(key);
        ASSERT_EQ(index.Insert(key, k), 0);
    }
    // Removal needs the record as well. keys[5] is stored with record 5, so asking for record 6
    // fails with -58.
    EXPECT_EQ(index.Remove(keys[5], 6), -58);  // right key, wrong record
    for (int32_t k = 299; k >= 0; --k) ASSERT_EQ(index.Remove(keys[size_t(k)], k), 0) << k;
    std::vector<std::pair<std::string, int32_t>> left;
    ASSERT_EQ(index.Entries(&left), 0);
    EXPECT_TRUE(left.empty());
    // After every key is removed, the file holds at most 3 pages.
    EXPECT_LE(index.header().page_count, 3);
    EXPECT_EQ(index.header().page_count - 1 - index.header().free_page_count, 1);  // the root only
    // The emptied tree still accepts a new key.
    ASSERT_EQ(index.Insert(keys[0], 0), 0);
    ASSERT_EQ(index.Entries(&left), 0);
    EXPECT_EQ(left.size(), 1u);
}

TEST_F(IndexFileTest, HeaderChecksAtOpen) {
    struct Case {
        const char* what;
        std::function<void(IndexFileHeader&)> damage;
        int32_t code;
    } cases[] = {
        {"magic", [](IndexFileHeader& h) { h.magic = {'W', 'E', 'N', 'Y'}; }, -31},
        {"version", [](IndexFileHeader& h) { h.version = 0x20000; }, -32},
        {"page count 1", [](IndexFileHeader& h) { h.page_count = 1; }, -31},
        {"page count beyond the file", [](IndexFileHeader& h) { h.page_count = 3; }, -49},
        {"root 0", [](IndexFileHeader& h) { h.root_page = 0; }, -31},
        {"page size 256", [](IndexFileHeader& h) { h.page_size = 256; }, -31},
        {"key size 81", [](IndexFileHeader& h) { h.key_size = 81; }, -31},
        {"key size unlike the fields", [](IndexFileHeader& h) { h.key_size = 11; }, -31},
        {"unknown field", [](IndexFileHeader& h) { std::memcpy(h.key_field_names[1].data(), "nope", 5); }, -43},
        {"repeated field", [](IndexFileHeader& h) { std::memcpy(h.key_field_names[1].data(), "N", 2); }, -31},
        {"text type code", [](IndexFileHeader& h) { h.key_field_types[1] = 10; }, -31},
        {"type unlike the field", [](IndexFileHeader& h) { h.key_field_types[0] = 5; }, -54},
        {"size unlike the field", [](IndexFileHeader& h) { h.key_field_types[1] = -9; h.key_size = 13; }, -53},
        {"memo field", [](IndexFileHeader& h) { std::memcpy(h.key_field_names[0].data(), "memo", 5); h.key_field_types[0] = 12; }, -31},
    };
    // Each case damages one field of a fresh header and opens a new TableDatabase, so no earlier
    // open is reused. Several different faults share the code -31.
    for (const Case& c : cases) {
        IndexFileHeader h = Header();
        c.damage(h);
        WriteIndex(h);
        TableDatabase db;
        TableDatabase::OpenRequest request;
        request.full_path = dir_ / "t.edb";
        request.index_files = {"idx"};
        EXPECT_EQ(db.Open(DefaultFileSystem(), request), c.code) << c.what;
    }
    WriteIndex(Header());
    // The same index named twice, once relative and once by a full path in another letter case,
    // gives -33.
    EXPECT_EQ(Open({"idx", dir_ / "IDX.ENX"}), -33);
    EXPECT_EQ(Open({"missing"}), -30);
    // Eleven names give -34 even though each one names a valid index file.
    EXPECT_EQ(Open(std::vector<std::string>(11, "idx")), -34);
    // A 100-byte file, shorter than one 512-byte page, is rejected with -31.
    testing::WriteBytes(dir_ / "idx.ENX", std::string(100, 'W'));
    EXPECT_EQ(Open({"idx"}), -31);
}

TEST_F(IndexFileTest, ALoopInTheTreeIsReportedNotFollowed) {
    WriteIndex(Header());
    ASSERT_EQ(Open({"idx"}), 0);
    for (int32_t k = 0; k < 100; ++k) ASSERT_EQ(db_.AppendRecord(Values(k, "a")), 0);
    const int32_t root = db_.index_at(0)->header().root_page;
    // Point the root's first child at the root itself.
    std::string bytes = testing::ReadBytes(dir_ / "idx.ENX");
    // Byte 4 of the root page is overwritten with the root's own page number, so the tree points
    // back at itself.
    testing::PutI32(bytes, size_t(root) * 512 + 4, root);
    testing::WriteBytes(dir_ / "idx.ENX", bytes);
    std::vector<std::pair<std::string, int32_t>> entries;
    EXPECT_EQ(db_.index_at(0)->Entries(&entries), -52);
    // The index update fails with -64, but the record has already been appended, as the count of
    // 101 shows.
    EXPECT_EQ(db_.AppendRecord(Values(-1, "b")), -64);  // the record is added all the same
    int32_t count, serial;
    ASSERT_EQ(db_.ReadRecordCount(&count, &serial), 0);
    EXPECT_EQ(count, 101);
}

}  // namespace
}  // namespace store
