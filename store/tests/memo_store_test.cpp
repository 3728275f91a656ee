/*
 * Tests MemoStore on the .EDT memo file of a new database, opened through an EncryptedFile. Block
 * n sits at 512 * n with block 0 as the file header, and each block carries up to 500 bytes of a
 * value plus links, so a value is a chain of blocks. Write takes the old chain's first block and
 * returns the new one; freed blocks join a free list and free blocks at the end are cut from the
 * file. The tests read the raw bytes to check counts, links, the free list and the file length.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "database_fixture.h"
#include "store/database_error.h"
#include "store/memo_format.h"
#include "store/memo_store.h"

namespace store {
namespace {

using testing::I32At;
using testing::ReadBytes;
using testing::ScratchFolder;

// An empty .EDT opened through an EncryptedFile, as a database's memo file.
class MemoStoreTest : public ::testing::Test {
protected:
    // Creates the database files with one memo field, then opens the .EDT that creation made.
    void SetUp() override {
        ASSERT_EQ(CreateDatabaseFiles(dir_ / "m.edb", {{"memo", 12, 0}}), 0);
        Reopen();
    }
    // Closes any earlier open first, so the call can repeat.
    void Reopen() {
        file_.Close();
        ASSERT_EQ(file_.Open(DefaultFileSystem(), path(), FileAccess::kReadWrite, ShareMode::kDenyNone,
                             OpenDisposition::kOpenExisting),
                  0);
    }
    std::string path() const { return dir_ / "m.EDT"; }
    // Decodes the raw file bytes, so it sees what Write left on disk.
    MemoFileHeader Header() const {
        return MemoFileHeader::DecodeFrom(reinterpret_cast<const uint8_t*>(ReadBytes(path()).data()));
    }
    MemoBlock Block(int32_t n) const {
        const std::string bytes = ReadBytes(path());
        return MemoBlock::DecodeFrom(reinterpret_cast<const uint8_t*>(bytes.data()) + 512 * n);
    }
    // old_first 0 means no earlier chain to replace; an empty value returns first block 0.
    int32_t Write(const std::string& value, int32_t old_first = 0) {
        int32_t first = -1;
        EXPECT_EQ(MemoStore(&file_).Write(value.data(), value.size(), old_first, &first), 0);
        return first;
    }
    // Read with first 0 gives an empty value.
    std::string Read(int32_t first) {
        std::string value;
        EXPECT_EQ(MemoStore(&file_).Read(first, &value), 0);
        return value;
    }

    ScratchFolder dir_;
    EncryptedFile file_;
};

// Letters cycle a to z by position, so blocks of the same value hold different bytes.
std::string Text(size_t n, char c = 'a') {
    std::string s(n, c);
    for (size_t k = 0; k < n; ++k) s[k] = char('a' + k % 26);
    return s;
}

TEST_F(MemoStoreTest, BlockCountsAtTheBlockEdges) {
    // The block count is length / 500 rounded up: 500 needs one block, 501 needs two and 1001
    // needs three.
    for (size_t length : {1u, 499u, 500u, 501u, 1000u, 1001u}) {
        const int32_t blocks_before = Header().block_count;
        const int32_t first = Write(Text(length));
        EXPECT_EQ(Header().block_count - blocks_before, int32_t((length + 499) / 500)) << length;
        EXPECT_EQ(Read(first), Text(length)) << length;
    }
    // 501 bytes: 500 + 1, linked both ways.
    const int32_t first = Write(Text(501));
    const MemoBlock a = Block(first);
    const MemoBlock b = Block(a.next);
    EXPECT_EQ(a.previous, 0);
    EXPECT_EQ(a.length, 500);
    EXPECT_EQ(b.previous, first);
    EXPECT_EQ(b.next, 0);
    EXPECT_EQ(b.length, 1);
    // The file ends at the last counted block: its length is block_count * 512, header included.
    EXPECT_EQ(ReadBytes(path()).size(), size_t(Header().block_count) * 512);
}

// 1200 bytes take three blocks, plus the header makes 4. The 100-byte rewrite keeps the first
// block, and the two freed blocks at the end are cut instead of being listed as free.
TEST_F(MemoStoreTest, ShorterValueFreesTheRestAndCutsTheFile) {
    const int32_t first = Write(Text(1200));
    ASSERT_EQ(Header().block_count, 4);
    EXPECT_EQ(Write(Text(100, 'z'), first), first);  // the old chain's first block is reused
    const MemoFileHeader h = Header();
    EXPECT_EQ(h.block_count, 2);
    EXPECT_EQ(h.free_count, 0);
    EXPECT_EQ(h.first_free, 0);
    EXPECT_EQ(ReadBytes(path()).size(), 2u * 512);
    EXPECT_EQ(Read(first), Text(100, 'z'));
}

// Freeing a puts blocks 1 to 3 on the free list with first_free 1, and freed blocks are zeroed.
// The 700-byte value then takes blocks 1 and 2 from the head of the list, leaving block 3 as the
// only free one.
TEST_F(MemoStoreTest, FreeBlocksInTheMiddleAreReused) {
    const int32_t a = Write(Text(1200));  // blocks 1..3
    const int32_t b = Write(Text(10));    // block 4 keeps the file from shrinking
    EXPECT_EQ(Write("", a), 0);
    MemoFileHeader h = Header();
    EXPECT_EQ(h.block_count, 5);
    EXPECT_EQ(h.free_count, 3);
    EXPECT_EQ(h.first_free, a);
    EXPECT_EQ(Block(2).length, 0);
    EXPECT_EQ(Block(2).data, MemoBlock().data);

    const int32_t c = Write(Text(700));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(Block(1).next, 2);
    h = Header();
    EXPECT_EQ(h.block_count, 5);
    EXPECT_EQ(h.free_count, 1);
    EXPECT_EQ(h.first_free, 3);
    EXPECT_EQ(Read(c), Text(700));
    EXPECT_EQ(Read(b), Text(10));

    // Freeing the block at the end cuts it and the free block before it.
    EXPECT_EQ(Write("", b), 0);
    // Block 4 was last and block 3 before it was free, so both go and the count drops from 5 to 3.
    h = Header();
    EXPECT_EQ(h.block_count, 3);
    EXPECT_EQ(h.free_count, 0);
    EXPECT_EQ(h.first_free, 0);
    EXPECT_EQ(Read(c), Text(700));
}

TEST_F(MemoStoreTest, EmptyValueHasNoChain) {
    EXPECT_EQ(Write(""), 0);
    EXPECT_EQ(Header().block_count, 1);
    EXPECT_EQ(Read(0), "");
}

// Each case patches one 32-bit field of a three-block chain: offset 4 of a block is its next link
// and offset 8 its length. Every case except the negative link must fail both Read and a Write
// that replaces the chain.
TEST_F(MemoStoreTest, DamagedChainsGiveMemoCodes) {
    const int32_t first = Write(Text(1200));
    struct Case {
        const char* what;
        int32_t block;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"loop back to the first block", 3, 4, 1},
        {"loop onto itself", 2, 4, 2},
        {"link beyond the file", 2, 4, 999},
        {"negative link... ends the chain", 2, 4, -5},
        {"length above 500", 2, 8, 501},
        {"negative length", 2, 8, -1},
    };
    const std::string good = ReadBytes(path());
    for (const Case& c : cases) {
        std::string bytes = good;
        testing::PutI32(bytes, size_t(512 * c.block) + c.offset, c.value);
        testing::WriteBytes(path(), bytes);
        std::string value;
        const int32_t read = MemoStore(&file_).Read(first, &value);
        if (c.value == -5) {
            EXPECT_EQ(read, 0) << c.what;  // a negative next ends the chain, as 0 does
            continue;
        }
        EXPECT_EQ(read, -59) << c.what;
        int32_t new_first = 0;
        EXPECT_EQ(MemoStore(&file_).Write("x", 1, first, &new_first), -59) << c.what;
    }
    // A file cut inside block 2 also fails and leaves the value empty; a null file and a negative
    // first block fail the same way.
    testing::WriteBytes(path(), good.substr(0, 512 * 2 + 100));  // torn inside block 2
    std::string value;
    EXPECT_EQ(MemoStore(&file_).Read(first, &value), -59);
    EXPECT_EQ(value, "");
    EXPECT_EQ(MemoStore(nullptr).Read(first, &value), -59);
    EXPECT_EQ(MemoStore(&file_).Read(-3, &value), -59);
}

// The new 1400-byte value needs blocks 1 to 3, so holding the byte at 3 * 512 blocks the write: it
// fails with -13 and the header still counts only block 0, so no block was appended.
TEST_F(MemoStoreTest, EveryBlockOfANewChainIsLockedWhileWritten) {
    // Another open holds the lock byte of the third new block.
    const int fd = ::open(path().c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 3 * 512;
    fl.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    int32_t first = 0;
    EXPECT_EQ(MemoStore(&file_).Write(Text(1400).data(), 1400, 0, &first), -13);
    EXPECT_EQ(Header().block_count, 1);

    // Once the byte is released, the same write succeeds.
    fl.l_type = F_UNLCK;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    first = Write(Text(1400));
    EXPECT_EQ(Read(first), Text(1400));
    // Nothing of the .EDT stays locked behind the write (the sharing
    // markers far behind the data are the open's own).
    fl.l_type = F_WRLCK;
    // F_OFD_GETLK reports F_UNLCK when no lock held through another open file description
    // conflicts with a write lock on the range.
    fl.l_start = 0;
    fl.l_len = 0x7FFFFFFF;
    EXPECT_EQ(::fcntl(fd, F_OFD_GETLK, &fl), 0);
    EXPECT_EQ(fl.l_type, F_UNLCK);
    ::close(fd);
}

// The free list is made to point at block 3, which holds b. Growing a from two blocks to three
// takes one block from that list, so Write must refuse with -59 and b must still read back whole.
TEST_F(MemoStoreTest, AFreeListRunningIntoAChainIsRefused) {
    const int32_t a = Write(Text(600));  // blocks 1, 2
    const int32_t b = Write(Text(10));   // block 3
    // A damaged header names the used block 3 as free.
    testing::PatchI32(path(), 24, b);
    testing::PatchI32(path(), 20, 1);
    int32_t first = 0;
    EXPECT_EQ(MemoStore(&file_).Write(Text(1100).data(), 1100, a, &first), -59);
    EXPECT_EQ(Read(b), Text(10));
}

}  // namespace
}  // namespace store
