// The results log as a student who is not root writes it: in a shared folder
// the student may not write, with a log made by someone else.
#include "core/results_log.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/gbk.h"
#include "store/whole_file.h"

namespace examdesk {
namespace {

constexpr uid_t kNobody = 65534;

struct StudentWrite {
    bool ran = false;  // false: the child could not become the student
    bool written = false;
    std::string message;
};

// Appends one line as a user who is not root: in a child that drops to
// nobody when the tests run as root, else in this process.
StudentWrite AppendAsStudent(const std::string& folder) {
    ScoreLine line;
    line.time = "20240506_090507";
    line.name = store::gbk("学生");
    StudentWrite result;
    if (::geteuid() != 0) {
        const ResultsLogWrite write = AppendToResultsLog(folder, line);
        return {true, write.written, write.message};
    }
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return result;
    const pid_t child = ::fork();
    if (child < 0) return result;
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(3);
        }
        const ResultsLogWrite write = AppendToResultsLog(folder, line);
        (void)!::write(pipe_ends[1], write.message.data(), write.message.size());
        ::_exit(write.written ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
        result.message.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.ran = WIFEXITED(status) && WEXITSTATUS(status) != 3;
    result.written = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// A folder the student may enter but not write, below /tmp so that nobody
// reaches it whatever the build folder's modes.
class SharedFolder {
public:
    SharedFolder() {
        std::string pattern = "/tmp/examdesk-shared-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~SharedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    // Closed to writing last, so that the test can still make the log.
    void CloseToStudent() { ::chmod(path_.c_str(), 0555); }
    const std::string& path() const { return path_; }
    std::string log() const { return path_ + "/" + kResultsLogName; }

private:
    std::string path_;
};

TEST(ResultsLogAsStudent, TheLogIsWrittenInPlaceWhereTheStudentMayWriteIt) {
    struct Case {
        const char* what;
        bool log_exists;
        mode_t log_mode;
        bool written;
        std::string cause;  // in the message when not written
    };
    const Case cases[] = {
        {"writable log, closed folder", true, 0666, true, ""},
        {"log the student may only read", true, 0644, false, "无法打开这个文件来写入（没有权限）"},
        {"no log in a closed folder", false, 0, false, "】中建立这个文件（没有权限）"},
    };
    const std::string old_log = store::gbk("时间,姓名,总分,单选题,复选题,判断题,填空题,主观题") +
                                "\r\nold,line,1,1,0,0,0,0\r\n\n\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedFolder folder;
        ASSERT_FALSE(folder.path().empty());
        struct stat before {};
        if (c.log_exists) {
            ASSERT_TRUE(store::WriteWholeFile(folder.log(), old_log));
            ASSERT_EQ(::chmod(folder.log().c_str(), c.log_mode), 0);
            ASSERT_EQ(::stat(folder.log().c_str(), &before), 0);
        }
        folder.CloseToStudent();

        const StudentWrite write = AppendAsStudent(folder.path());
        if (!write.ran) GTEST_SKIP() << "cannot become a user who is not root here";
        EXPECT_EQ(write.written, c.written) << write.message;
        if (!c.written) {
            EXPECT_NE(write.message.find(c.cause), std::string::npos) << write.message;
            EXPECT_NE(write.message.find(folder.log()), std::string::npos) << write.message;
        }

        struct stat after {};
        if (!c.log_exists) {
            EXPECT_NE(::stat(folder.log().c_str(), &after), 0);
            continue;
        }
        ASSERT_EQ(::stat(folder.log().c_str(), &after), 0);
        // The same file, its owner and mode untouched.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        const std::string expected =
            c.written ? old_log.substr(0, 50) + "20240506_090507," + store::gbk("学生") +
                            ",0,0,0,0,0,0\r\n" + old_log.substr(50)
                      : old_log;
        EXPECT_EQ(store::ReadWholeFile(folder.log()).value_or("<missing>"), expected);
    }
}

}  // namespace
}  // namespace examdesk
