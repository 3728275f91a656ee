#include "store/file_locking.h"

#include <gtest/gtest.h>

#include "database_fixture.h"
#include "store/faulty_file_system.h"

namespace store {
namespace {

using testing::ScratchFolder;

// Sets the process-wide retry time for one test and puts the old one back.
class RetryTime {
public:
    explicit RetryTime(int32_t ms) : saved_(LockRetryTime()) { SetLockRetryTime(ms); }
    ~RetryTime() { SetLockRetryTime(saved_); }

private:
    int32_t saved_;
};

struct RetryCase {
    int32_t retry_ms;
    bool more_than_one_try;
};

class LockRetry : public ::testing::TestWithParam<RetryCase> {};

// A retry time of 0 once still slept and tried a second time because the
// elapsed time (0 ms) was compared with ">".
TEST_P(LockRetry, ZeroRetryTimeMakesTheFirstViolationTheAnswer) {
    ScratchFolder dir;
    const std::string path = dir / "f.bin";
    testing::WriteBytes(path, "abc");
    FaultyFileSystem fs;
    std::unique_ptr<File> file;
    ASSERT_EQ(fs.Open(path, FileAccess::kReadWrite, ShareMode::kDenyNone, OpenDisposition::kOpenExisting, &file),
              FileError::kNone);
    RetryTime retry(GetParam().retry_ms);

    fs.FailAfter(FaultyFileSystem::Op::kLock, 0, FileError::kLockViolation);
    EXPECT_EQ(LockFileRange(*file, 1, true), -13);
    EXPECT_EQ(fs.Calls(FaultyFileSystem::Op::kLock) > 1, GetParam().more_than_one_try);

    fs.FailAfter(FaultyFileSystem::Op::kOpen, 0, FileError::kSharingViolation);
    const int opens_before = fs.Calls(FaultyFileSystem::Op::kOpen);
    std::unique_ptr<File> second;
    EXPECT_EQ(OpenFileWithRetry(fs, path, FileAccess::kRead, ShareMode::kDenyNone, OpenDisposition::kOpenExisting,
                                &second),
              -12);
    EXPECT_EQ(fs.Calls(FaultyFileSystem::Op::kOpen) - opens_before > 1, GetParam().more_than_one_try);
}

INSTANTIATE_TEST_SUITE_P(RetryTimes, LockRetry,
                         ::testing::Values(RetryCase{0, false}, RetryCase{1, true}, RetryCase{50, true}));

}  // namespace
}  // namespace store
