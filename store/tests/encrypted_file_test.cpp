/*
 * Tests the password layer. CipherKeys turns a password and a file offset into an RC4 key-stream
 * byte, EncryptedFile applies that stream to reads and writes, and TableDatabase uses it to
 * protect a library's .edb and .EDT. Key bytes are checked against a slow reference built from the
 * RC4 primitives. File tests then cover in-place rewrites, password changes that re-encipher both
 * files or strip them back to plain bytes, rollback when a faulty file system fails mid-change,
 * and the "?" prompt with its three tries.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "database_fixture.h"
#include "store/byte_order.h"
#include "store/database_error.h"
#include "store/encrypted_file.h"
#include "store/faulty_file_system.h"
#include "store/md5.h"
#include "store/password_check.h"
#include "store/password_prompt.h"
#include "store/rc4.h"
#include "store/table_database.h"

namespace store {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;

// The key stream byte of file offset q, computed the long way: the block's
// word from the password's stream, the 40-byte block key, 36 + q mod 4096
// bytes discarded.
uint8_t ReferenceKeyByte(const std::string& password, int64_t q) {
    // A stream keyed by the password alone supplies one 4-byte word per 4096-byte block.
    Rc4State base;
    Rc4KeySchedule(reinterpret_cast<const uint8_t*>(password.data()), password.size(), base);
    const auto block = static_cast<uint32_t>(q / 4096);
    // Block b's word is bytes 4b to 4b+3 of that stream, so the words of earlier blocks are
    // skipped; for q = 8200, block 2 skips 8 bytes.
    Rc4Discard(4 * size_t(block), base);
    uint8_t word_bytes[4] = {};
    Rc4Crypt(word_bytes, 4, base);
    const uint32_t word = LoadU32(word_bytes);
    uint8_t key[40];
    StoreU32(key, word);
    const std::string check = MakePasswordCheckValue(password);
    std::memcpy(key + 4, check.data(), 32);
    // The block key is the word, then the 32-byte check value, then the word XOR the block number:
    // 40 bytes in all.
    StoreU32(key + 36, word ^ block);
    Rc4State state;
    Rc4KeySchedule(key, 40, state);
    // The first 36 bytes of the block stream are dropped, then one more per byte before q in its
    // block; q = 8200 drops 36 + 8.
    Rc4Discard(36 + size_t(q % 4096), state);
    uint8_t out = 0;
    Rc4Crypt(&out, 1, state);
    return out;
}

TEST(CipherKeys, EveryByteDependsOnlyOnItsOffsetAndThePassword) {
    const CipherKeys keys("secret");
    // Far first, then near: the cached block words must not depend on order.
    for (int64_t q : {int64_t(50) * 1024 * 1024 - 3, int64_t(4), int64_t(4095), int64_t(4096),
                      int64_t(123456)}) {
        uint8_t byte = 0;
        // Crypt XORs the key stream into the buffer, so a zero byte comes back as the key byte
        // itself.
        keys.Crypt(q, &byte, 1);
        EXPECT_EQ(byte, ReferenceKeyByte("secret", q)) << q;
    }
    // A range across a block edge gives the bytes of the single-byte calls.
    std::vector<uint8_t> range(20, 0);
    // Offset 4090 plus 20 bytes crosses into block 1: six bytes come from block 0 and fourteen
    // from block 1.
    keys.Crypt(4090, range.data(), range.size());
    for (size_t k = 0; k < range.size(); ++k) EXPECT_EQ(range[k], ReferenceKeyByte("secret", 4090 + int64_t(k)));
}

TEST(CipherKeys, KeptKeyStreamsGiveTheSameBytesInAnyOrder) {
    // More blocks than a pair keeps, visited back and forth; inside a block
    // first far, then near, then a range across its end.
    const CipherKeys keys("secret");
    // Sixteen visits over thirteen distinct blocks between 0 and 13, with blocks 0, 3 and 12
    // visited twice.
    const int64_t blocks[] = {3, 0, 7, 1, 12, 5, 9, 2, 11, 4, 13, 6, 3, 0, 12, 8};
    for (int64_t block : blocks) {
        for (int64_t in_block : {int64_t(4000), int64_t(17), int64_t(2048)}) {
            const int64_t q = block * 4096 + in_block;
            uint8_t byte = 0;
            keys.Crypt(q, &byte, 1);
            EXPECT_EQ(byte, ReferenceKeyByte("secret", q)) << q;
        }
        std::vector<uint8_t> range(200, 0), fresh(200, 0);
        // The 200-byte range from offset 4000 of a block runs 104 bytes into the next block.
        keys.Crypt(block * 4096 + 4000, range.data(), range.size());
        // A fresh CipherKeys has kept nothing, so its bytes serve as the from-scratch answer.
        CipherKeys("secret").Crypt(block * 4096 + 4000, fresh.data(), fresh.size());
        EXPECT_EQ(range, fresh) << block;
    }
}

// The key stream of n bytes at offset, each block's stream made the long
// way from its own key.
std::vector<uint8_t> ReferenceKeyStream(const std::string& password, int64_t offset, size_t n) {
    std::vector<uint8_t> out;
    while (out.size() < n) {
        const int64_t q = offset + int64_t(out.size());
        // Each step stops at the block end: 600 bytes from 2 × 4096 − 5 split into 5 from block 1
        // and 595 from block 2.
        const size_t take = std::min<size_t>(n - out.size(), size_t(4096 - q % 4096));
        Rc4State base;
        Rc4KeySchedule(reinterpret_cast<const uint8_t*>(password.data()), password.size(), base);
        Rc4Discard(4 * size_t(q / 4096), base);
        uint8_t word_bytes[4] = {};
        Rc4Crypt(word_bytes, 4, base);
        uint8_t key[40];
        std::memcpy(key, word_bytes, 4);
        std::memcpy(key + 4, MakePasswordCheckValue(password).data(), 32);
        StoreU32(key + 36, LoadU32(word_bytes) ^ uint32_t(q / 4096));
        Rc4State state;
        Rc4KeySchedule(key, 40, state);
        Rc4Discard(36 + size_t(q % 4096), state);
        std::vector<uint8_t> block(take, 0);
        Rc4Crypt(block.data(), take, state);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST(CipherKeys, LargeRangesGiveTheBytesOfTheLongWayWhateverWasKeptBefore) {
    // Large ranges complete whole blocks and their partners; small ones
    // before and between them leave streams generated part-way, which the
    // large ones must go on from, not start again.
    struct Range {
        int64_t offset;
        size_t n;
    };
    // The last range is exactly 40 blocks long and starts 4 bytes in, so it ends 4 bytes into
    // block 40.
    const Range ranges[] = {
        {16, 8},          {4096 + 100, 4},  {300, 2301},     {2601, 2560},   {5161, 2301},
        {8192 + 7, 1},    {7462, 40000},    {3 * 4096, 512}, {2 * 4096 - 5, 600}, {100 * 4096 - 1, 9000},
        {4096 * 2 + 3, 511}, {0 + 4, 163840},
    };
    const CipherKeys keys("secret");
    for (const Range& r : ranges) {
        std::vector<uint8_t> got(r.n, 0);
        keys.Crypt(r.offset, got.data(), got.size());
        EXPECT_EQ(got, ReferenceKeyStream("secret", r.offset, r.n)) << r.offset << " +" << r.n;
    }
}

TEST(CipherKeys, CheckValueIsAFixedPermutationOfTheDigest) {
    // The check value is 32 characters long: the same characters as the MD5 hex digest of the
    // password, in another order.
    const std::string value = MakePasswordCheckValue("secret");
    ASSERT_EQ(value.size(), 32u);
    std::string digest = value, expected = Md5HexDigest("secret", 6);
    std::sort(digest.begin(), digest.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(digest, expected);
    EXPECT_NE(value, Md5HexDigest("secret", 6));
    // The value depends on letter case.
    EXPECT_NE(MakePasswordCheckValue("Secret"), value);
    EXPECT_TRUE(CipherKeys("a").SameAs(CipherKeys("a")));
    EXPECT_FALSE(CipherKeys("a").SameAs(CipherKeys("b")));
    // An empty password leaves the keys out of force.
    EXPECT_FALSE(CipherKeys("").in_force());
}

TEST(EncryptedFile, ReadsAndWritesAnyRangeInPlace) {
    ScratchFolder dir;
    const std::string path = dir / "f.bin";
    std::string plain(3 * 4096 + 77, '\0');
    for (size_t k = 0; k < plain.size(); ++k) plain[k] = char(k * 7 + 3);
    EncryptedFile file;
    ASSERT_EQ(file.Open(DefaultFileSystem(), path, FileAccess::kReadWrite, ShareMode::kDenyNone,
                        OpenDisposition::kCreateAlways),
              0);
    // With 4 as the second argument, the first four file bytes stay as written and enciphering
    // starts at offset 4.
    file.SetPassword("pw", 4);
    ASSERT_EQ(file.WriteAt(0, plain.data(), plain.size()), FileError::kNone);
    const std::string raw = ReadBytes(path);
    EXPECT_EQ(raw.substr(0, 4), plain.substr(0, 4));  // the plain prefix
    EXPECT_NE(raw.substr(4, 100), plain.substr(4, 100));

    char ten[10];
    size_t got = 0;
    // A 10-byte read across offset 4096 deciphers with the keys of both blocks.
    ASSERT_EQ(file.ReadAt(4090, ten, 10, &got), FileError::kNone);
    EXPECT_EQ(std::string(ten, got), plain.substr(4090, 10));
    // Rewriting a few bytes in the middle leaves the rest as it was.
    ASSERT_EQ(file.WriteAt(8190, "XYZW", 4), FileError::kNone);
    // The earlier write at 8190 straddles the 8192 block edge; reading the whole file back shows
    // every other byte unchanged.
    std::string all(plain.size(), '\0');
    ASSERT_EQ(file.ReadAt(0, all.data(), all.size(), &got), FileError::kNone);
    plain.replace(8190, 4, "XYZW");
    EXPECT_EQ(all, plain);

    // The same password again changes nothing; another one re-enciphers.
    const std::string before = ReadBytes(path);
    // ChangePassword returns true on success; giving the password already in force writes nothing.
    ASSERT_TRUE(file.ChangePassword("pw"));
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_TRUE(file.ChangePassword("other"));
    EXPECT_NE(ReadBytes(path), before);
    ASSERT_EQ(file.ReadAt(0, all.data(), all.size(), &got), FileError::kNone);
    EXPECT_EQ(all, plain);
    // The empty password deciphers in place and leaves exactly the plain bytes.
    ASSERT_TRUE(file.ChangePassword(""));
    EXPECT_EQ(ReadBytes(path), plain);
    // Re-enciphering leaves no extra file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A protected exam-library-like table with two records holding memos.
class ProtectedLibrary : public ::testing::Test {
protected:
    // Opens the new library without a password, adds two records, then protects it with Secret.
    void SetUp() override {
        ASSERT_EQ(CreateDatabaseFiles(path(), {{"name", 10, 30}, {"memo", 12, 0}}), 0);
        TableDatabase db;
        ASSERT_EQ(Open(db, ""), 0);
        // Text values are stored with a trailing NUL that reads do not return.
        ASSERT_EQ(db.AppendRecord({{0, std::string("first\0", 6)}, {1, std::string(1300, 'm')}}), 0);
        ASSERT_EQ(db.AppendRecord({{0, std::string("second\0", 7)}, {1, std::string(20, 'n')}}), 0);
        ASSERT_EQ(db.SetPassword("Secret"), 0);
    }
    std::string path() const { return dir_ / "lib.edb"; }
    std::string memo_path() const { return dir_ / "lib.EDT"; }
    // Opens this library with the given password through fs, which is the real file system unless
    // a test passes a faulty one.
    int32_t Open(TableDatabase& db, const std::string& password, FileSystem& fs = DefaultFileSystem()) {
        TableDatabase::OpenRequest request;
        request.full_path = path();
        request.password = password;
        return db.Open(fs, request);
    }
    // Moves to the record and returns field 0's bytes; a read error fails the calling test.
    std::string ReadName(TableDatabase& db, int32_t record) {
        db.set_current_record(record);
        std::string bytes;
        EXPECT_EQ(db.ReadFieldValueAt(0, &bytes), 0);
        return bytes;
    }
    std::string ReadMemo(TableDatabase& db, int32_t record) {
        db.set_current_record(record);
        std::string bytes;
        EXPECT_EQ(db.ReadFieldValueAt(1, &bytes), 0);
        return bytes;
    }

    ScratchFolder dir_;
};

TEST_F(ProtectedLibrary, OpensOnlyWithTheExactPassword) {
    const std::string edb = ReadBytes(path());
    // Protected files carry magic bytes different from the plain ones, and no record or memo text
    // is visible in either file.
    EXPECT_EQ(edb.substr(0, 4), "WCDB");
    EXPECT_EQ(ReadBytes(memo_path()).substr(0, 4), "WEDT");
    EXPECT_EQ(edb.find("first"), std::string::npos);
    EXPECT_EQ(ReadBytes(memo_path()).find("mmmm"), std::string::npos);
    // The password is compared exactly: empty, other letter case and a trailing space all give
    // -78.
    for (const char* wrong : {"", "secret", "SECRET", "Secret "}) {
        TableDatabase db;
        EXPECT_EQ(Open(db, wrong), -78) << wrong;
    }
    TableDatabase db;
    ASSERT_EQ(Open(db, "Secret"), 0);
    EXPECT_EQ(ReadName(db, 1), "second");
    EXPECT_EQ(ReadMemo(db, 0), std::string(1300, 'm'));
    // Appends and memo writes under the password read back.
    ASSERT_EQ(db.AppendRecord({{0, std::string("third\0", 6)}, {1, std::string(4100, 'q')}}), 0);
    // Data written while protected is enciphered with the same keys and reads back, here as a
    // 4100-byte memo.
    EXPECT_EQ(ReadMemo(db, 2), std::string(4100, 'q'));
}

TEST_F(ProtectedLibrary, ReadsSeeWhatAnotherOpenWroteMeanwhile) {
    // Two opens of the same library; the reader holds no record bytes that go stale when the
    // writer changes them.
    TableDatabase reader, writer;
    ASSERT_EQ(Open(reader, "Secret"), 0);
    ASSERT_EQ(Open(writer, "Secret"), 0);
    EXPECT_EQ(ReadName(reader, 0), "first");
    EXPECT_EQ(ReadMemo(reader, 0), std::string(1300, 'm'));

    // The same record again, without a move in between: the new bytes.
    ASSERT_EQ(writer.WriteRecord(0, {{0, std::string("changed\0", 8)}, {1, std::string(30, 'w')}}), 0);
    // The reader reads record 0 again without moving and sees the new name and memo.
    std::string bytes;
    ASSERT_EQ(reader.ReadFieldValueAt(0, &bytes), 0);
    EXPECT_EQ(bytes, "changed");
    ASSERT_EQ(reader.ReadFieldValueAt(1, &bytes), 0);
    EXPECT_EQ(bytes, std::string(30, 'w'));

    // A record appended elsewhere is there for the next count.
    reader.set_current_record(1);
    ASSERT_EQ(writer.AppendRecord({{0, std::string("third\0", 6)}}), 0);
    // Skipping from record 1 reaches 2 because the record count is read again, not kept from the
    // open.
    ASSERT_EQ(reader.Skip(1), 0);
    EXPECT_EQ(reader.current_record(), 2);
    ASSERT_EQ(reader.ReadFieldValueAt(0, &bytes), 0);
    EXPECT_EQ(bytes, "third");

    // And one cut off elsewhere is gone: the count and the file say so.
    ASSERT_EQ(writer.WriteRecordCountOnly(2), 0);
    // With the stored count lowered and the file cut, the reader sits on record 2, past the end,
    // so reads return -10.
    ASSERT_EQ(writer.TruncateRecords(2), 0);
    EXPECT_EQ(reader.ReadFieldValueAt(0, &bytes), -10);
    bool after = false;
    ASSERT_EQ(reader.IsAfterLast(&after), 0);
    EXPECT_TRUE(after);
}

TEST_F(ProtectedLibrary, SettingTheSamePasswordChangesNoByte) {
    // Setting the password already in force leaves both files byte for byte as they were.
    const std::string edb = ReadBytes(path()), edt = ReadBytes(memo_path());
    TableDatabase db;
    ASSERT_EQ(Open(db, "Secret"), 0);
    ASSERT_EQ(db.SetPassword("Secret"), 0);
    EXPECT_EQ(ReadBytes(path()), edb);
    EXPECT_EQ(ReadBytes(memo_path()), edt);
}

TEST_F(ProtectedLibrary, RemovingThePasswordMakesThePlainFileAgain) {
    TableDatabase db;
    ASSERT_EQ(Open(db, "Secret"), 0);
    ASSERT_EQ(db.SetPassword(""), 0);
    const std::string edb = ReadBytes(path());
    // The plain magic returns, and the 36 bytes from offset 28 go back to zero.
    EXPECT_EQ(edb.substr(0, 4), "WEDB");
    EXPECT_EQ(edb.substr(28, 36), std::string(36, '\0'));
    EXPECT_NE(edb.find("first"), std::string::npos);
    // A run of 500 m characters shows the memo is stored plainly again.
    EXPECT_NE(ReadBytes(memo_path()).find(std::string(500, 'm')), std::string::npos);
    // The open database goes on with the new keys, and so does a new open.
    EXPECT_EQ(ReadMemo(db, 0), std::string(1300, 'm'));
    db.Close();
    // The old password now fails.
    EXPECT_EQ(Open(db, "Secret"), -78);
    ASSERT_EQ(Open(db, ""), 0);
    EXPECT_EQ(ReadName(db, 0), "first");
}

TEST_F(ProtectedLibrary, ChangingThePasswordRekeysBothFiles) {
    TableDatabase db;
    ASSERT_EQ(Open(db, "Secret"), 0);
    ASSERT_EQ(db.SetPassword("new one"), 0);
    EXPECT_EQ(ReadMemo(db, 0), std::string(1300, 'm'));
    db.Close();
    EXPECT_EQ(Open(db, "Secret"), -78);
    ASSERT_EQ(Open(db, "new one"), 0);
    EXPECT_EQ(ReadMemo(db, 1), std::string(20, 'n'));
    // No temporary copy is left beside the two files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

TEST_F(ProtectedLibrary, AFailureWhileRekeyingLeavesBothFilesAsTheyWere) {
    using Op = FaultyFileSystem::Op;
    // Each case fails one kind of file operation after a number of successes, on the files its
    // suffix selects.
    struct Case {
        const char* what;
        Op op;
        int successes;
        std::string suffix;
        int32_t code;
    } cases[] = {
        {"first write of the .edb copy", Op::kWrite, 0, ".new", -79},
        {"a later write of the .EDT copy", Op::kWrite, 1, ".new", -79},
        {"the header written into the copy", Op::kWrite, 3, ".new", -6},
        {"syncing a copy", Op::kSync, 0, "", -79},
        {"replacing the .EDT", Op::kRename, 0, "lib.EDT", -79},
        {"replacing the .edb after the .EDT", Op::kRename, 0, "lib.edb", -79},
        {"reading the old .edb", Op::kRead, 0, "lib.edb", -79},
    };
    const std::string edb = ReadBytes(path()), edt = ReadBytes(memo_path());
    for (const Case& c : cases) {
        FaultyFileSystem fs;
        TableDatabase db;
        ASSERT_EQ(Open(db, "Secret", fs), 0);
        // A rename that fails for good would also fail to put things back.
        fs.FailAfter(c.op, c.successes, c.code == -6 ? FileError::kAccessDenied : FileError::kHardwareIo,
                     /*persistent=*/c.op != Op::kRename, c.suffix);
        // Failures while copying, syncing, renaming or reading give -79. An access-denied failure
        // while writing the copy's header gives -6 instead.
        EXPECT_EQ(db.SetPassword("changed"), c.code) << c.what;
        // Heal stops the injected failures so the files can be read back.
        fs.Heal();
        EXPECT_TRUE(ReadBytes(path()) == edb) << c.what;
        EXPECT_TRUE(ReadBytes(memo_path()) == edt) << c.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2) << c.what;
        // The open database still works with its old keys.
        EXPECT_EQ(ReadMemo(db, 0), std::string(1300, 'm')) << c.what;
        // Any lock taken for the whole rekey has been released.
        EXPECT_EQ(db.lock_all_depth(), 0) << c.what;
    }
}

TEST_F(ProtectedLibrary, QuestionMarkAsksUpToThreeTimes) {
    std::vector<std::string> shown;
    std::vector<std::optional<std::string>> answers;
    // The prompt gets the line to show and returns the typed password, or nullopt to give up. The
    // previous prompt is kept and put back at the end.
    PasswordPrompt old = SetPasswordPrompt([&](const std::string& line) -> std::optional<std::string> {
        shown.push_back(line);
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });

    answers = {"wrong", "", "Secret"};
    TableDatabase db;
    ASSERT_EQ(Open(db, "?"), 0);
    EXPECT_EQ(ReadMemo(db, 0), std::string(1300, 'm'));  // the .EDT took the typed password
    db.Close();
    // The first ask shows an empty line; each retry says how many tries remain.
    EXPECT_EQ(shown, (std::vector<std::string>{"", "密码错误，您还有 2 次重新输入的机会。",
                                               "密码错误，您还有 1 次重新输入的机会。"}));

    answers = {"a", "b", "c"};
    EXPECT_EQ(Open(db, "?"), -78);
    answers = {std::nullopt};
    shown.clear();
    // Giving up ends the asking at once with -78.
    EXPECT_EQ(Open(db, "?"), -78);
    EXPECT_EQ(shown.size(), 1u);

    // A plain library opens with "?" without asking.
    ASSERT_EQ(Open(db, "Secret"), 0);
    ASSERT_EQ(db.SetPassword(""), 0);
    db.Close();
    shown.clear();
    // With no password on the library, "?" opens it without a prompt.
    EXPECT_EQ(Open(db, "?"), 0);
    EXPECT_TRUE(shown.empty());
    SetPasswordPrompt(std::move(old));
}

}  // namespace
}  // namespace store
