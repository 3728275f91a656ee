// The headers of a file reached through a map behave as read and write
// calls do: what another open writes is read at once, what this open writes
// is read at once by another, a file emptied or cut by someone else gives
// the short reads and errors of calls, and nothing ends the program.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

class MappedFileStartTest : public ::testing::Test {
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

TEST_F(MappedFileStartTest, WritesOfEitherOpenAreReadAtOnceByTheOther) {
    ASSERT_EQ(::pwrite(other_, "COUNT", 5, 16), 5);
    EXPECT_EQ(Read(16, 5), "COUNT");
    ASSERT_EQ(file_->WriteAt(300, "block", 5), FileError::kNone);
    char seen[5] = {};
    ASSERT_EQ(::pread(other_, seen, 5, 300), 5);
    EXPECT_EQ(std::string(seen, 5), "block");
    // A range that leaves the headers is read by a call, in one piece.
    ASSERT_EQ(::pwrite(other_, "xy", 2, 600), 2);
    EXPECT_EQ(Read(509, 100), std::string(91, 'a') + "xy" + std::string(7, 'a'));
}

TEST_F(MappedFileStartTest, AFileEmptiedByAnotherProgramGivesShortReadsAndTakesWrites) {
    ASSERT_EQ(::ftruncate(other_, 0), 0);
    EXPECT_EQ(Read(16, 8), "");
    // The write lands in the file as a call's would, and is read back.
    ASSERT_EQ(file_->WriteAt(16, "12345678", 8), FileError::kNone);
    EXPECT_EQ(ReadBytes(path_), std::string(16, '\0') + "12345678");
    EXPECT_EQ(Read(16, 8), "12345678");
}

TEST_F(MappedFileStartTest, AfterCuttingItsOwnFileShortReadsAndGrowingWritesStayTrue) {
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
TEST(MappedLibraryHeaders, AppendsToEmptiedFilesFailWithTheirCodes) {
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
