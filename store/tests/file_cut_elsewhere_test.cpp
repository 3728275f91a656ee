// A file that another open writes or cuts: what the other open writes is
// read at once, what this open writes is read at once by the other, a file
// emptied or cut short by someone else gives short reads and takes writes
// behind its end, and the engine reports the files it finds emptied with
// its codes.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "database_fixture.h"
#include "store/commands.h"
#include "store/database_error.h"
#include "store/exam_library.h"
#include "store/file_seam.h"
#include "store/record_commands.h"

namespace store {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;

class FileCutElsewhereTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteBytes(path_, std::string(2000, 'a'));
        ASSERT_EQ(DefaultFileSystem().Open(path_, FileAccess::kReadWrite, ShareMode::kDenyNone,
                                           OpenDisposition::kOpenExisting, &file_),
                  FileError::kNone);
        // A read that reaches past the headers, as an open's first reads do.
        std::string bytes(1000, '\0');
        size_t got = 0;
        ASSERT_EQ(file_->ReadAt(0, bytes.data(), bytes.size(), &got), FileError::kNone);
        ASSERT_EQ(got, bytes.size());
        other_ = ::open(path_.c_str(), O_RDWR);
        ASSERT_GE(other_, 0);
    }
    void TearDown() override {
        if (other_ >= 0) ::close(other_);
    }

    std::string Read(int64_t offset, size_t n) {
        std::string bytes(n, '\0');
        size_t got = 0;
        EXPECT_EQ(file_->ReadAt(offset, bytes.data(), n, &got), FileError::kNone);
        bytes.resize(got);
        return bytes;
    }

    ScratchFolder dir_;
    const std::string path_ = dir_ / "f.edb";
    std::unique_ptr<File> file_;
    int other_ = -1;  // another open of the same file, by plain calls
};

TEST_F(FileCutElsewhereTest, WritesOfEitherOpenAreReadAtOnceByTheOther) {
    ASSERT_EQ(::pwrite(other_, "COUNT", 5, 16), 5);
    EXPECT_EQ(Read(16, 5), "COUNT");
    ASSERT_EQ(file_->WriteAt(300, "block", 5), FileError::kNone);
    char seen[5] = {};
    ASSERT_EQ(::pread(other_, seen, 5, 300), 5);
    EXPECT_EQ(std::string(seen, 5), "block");
    // A range across the first 512 bytes, in one piece.
    ASSERT_EQ(::pwrite(other_, "xy", 2, 600), 2);
    EXPECT_EQ(Read(509, 100), std::string(91, 'a') + "xy" + std::string(7, 'a'));
}

TEST_F(FileCutElsewhereTest, AFileEmptiedByAnotherProgramGivesShortReadsAndTakesWrites) {
    ASSERT_EQ(::ftruncate(other_, 0), 0);
    EXPECT_EQ(Read(16, 8), "");
    // The write lands in the file as a call's would, and is read back.
    ASSERT_EQ(file_->WriteAt(16, "12345678", 8), FileError::kNone);
    EXPECT_EQ(ReadBytes(path_), std::string(16, '\0') + "12345678");
    EXPECT_EQ(Read(16, 8), "12345678");
}

// Cut by another open to fewer bytes than the headers hold: the bytes
// still there are read, a read across the end comes short, one behind it
// gives nothing, and a write behind the end grows the file to hold it.
TEST_F(FileCutElsewhereTest, AFileCutShortByAnotherOpenReadsAndWritesAsCallsDo) {
    for (const off_t cut : {off_t(1), off_t(200), off_t(204), off_t(300), off_t(511)}) {
        SCOPED_TRACE("cut to " + std::to_string(cut));
        ASSERT_EQ(::pwrite(other_, std::string(2000, 'a').data(), 2000, 0), 2000);
        ASSERT_EQ(::ftruncate(other_, cut), 0);
        const size_t left_at_200 = size_t(std::clamp<off_t>(cut - 200, 0, 8));
        EXPECT_EQ(Read(200, 8), std::string(left_at_200, 'a'));
        EXPECT_EQ(Read(0, 1), "a");

        ASSERT_EQ(file_->WriteAt(300, "tail", 4), FileError::kNone);
        const std::string bytes = ReadBytes(path_);
        const size_t kept = size_t(std::min<off_t>(cut, 300));
        ASSERT_EQ(bytes.size(), std::max<size_t>(size_t(cut), 304));
        EXPECT_EQ(bytes.substr(0, kept), std::string(kept, 'a'));
        EXPECT_EQ(bytes.substr(kept, 300 - kept), std::string(300 - kept, '\0'));
        EXPECT_EQ(bytes.substr(300, 4), "tail");
        EXPECT_EQ(Read(300, 8), bytes.substr(300, 8));
    }
}

TEST_F(FileCutElsewhereTest, AfterCuttingItsOwnFileShortReadsAndGrowingWritesStayTrue) {
    ASSERT_EQ(file_->SetLength(100), FileError::kNone);
    EXPECT_EQ(Read(90, 20), std::string(10, 'a'));
    // A header write behind the new end grows the file instead of vanishing.
    ASSERT_EQ(file_->WriteAt(200, "tail", 4), FileError::kNone);
    EXPECT_EQ(ReadBytes(path_).size(), 204u);
    EXPECT_EQ(Read(200, 4), "tail");
}

// Appends to a protected library whose files another program emptied fail
// with the engine's codes, the program goes on, and a library opened anew
// works.
TEST(LibraryFilesCutElsewhere, AppendsToEmptiedFilesFailWithTheirCodes) {
    ScratchFolder dir;
    const std::string path = dir / "lib.edb";
    ASSERT_TRUE(CreateExamLibrary(path, "pw"));
    ASSERT_TRUE(OpenDatabase(path, "pw"));
    const std::vector<TypedValue> question = {TypedValue("Q1"), TypedValue(std::string(1200, 'c')),
                                              TypedValue(1)};
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(AppendRecord(question));

    ASSERT_EQ(::truncate((dir / "lib.EDT").c_str(), 0), 0);
    EXPECT_FALSE(AppendRecord(question));
    EXPECT_EQ(LastDatabaseError(), dberr::kMemoAccessFailed);

    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    EXPECT_FALSE(AppendRecord({TypedValue("Q2")}));
    EXPECT_EQ(LastDatabaseError(), dberr::kRecordCountFailed);
    CloseAllDatabases();

    ASSERT_TRUE(CreateExamLibrary(path, "pw"));
    ASSERT_TRUE(OpenDatabase(path, "pw"));
    ASSERT_TRUE(AppendRecord(question));
    GoToFirstRecord();
    EXPECT_EQ(ReadFieldText("content"), std::string(1200, 'c'));
    CloseAllDatabases();
}

}  // namespace
}  // namespace store
