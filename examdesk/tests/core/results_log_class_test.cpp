// A whole class submits into one shared folder at once: every line arrives,
// once, whole, whoever writes it and however the writes meet.
#include "core/results_log.h"

#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "store/gbk.h"
#include "store/whole_file.h"

namespace examdesk {
namespace {

constexpr int kStudents = 20;
constexpr int kLinesEach = 5;
constexpr uid_t kFirstOtherUser = 54000;

// A folder below /tmp that every user may reach, whatever the build
// folder's modes.
class ClassFolder {
public:
    explicit ClassFolder(mode_t mode) {
        std::string pattern = "/tmp/examdesk-class-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
            ::chmod(path_.c_str(), mode);
        }
    }
    ~ClassFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ClassFolder(const ClassFolder&) = delete;
    ClassFolder& operator=(const ClassFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string log() const { return path_ + "/" + kResultsLogName; }

private:
    std::string path_;
};

std::string NameOf(int student, int line) {
    return "s" + std::to_string(student) + "-" + std::to_string(line);
}

// One student's program: becomes its user, waits for the start, appends its
// lines. Exits 0 when every line was written.
[[noreturn]] void Student(const std::string& folder, int student, uid_t user, int start_fd) {
    if (user != ::geteuid() &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
         ::setresuid(user, user, user) != 0)) {
        ::_exit(3);
    }
    ::umask(0);  // the log this student may make stays open to the class
    char go;
    if (::read(start_fd, &go, 1) != 1) ::_exit(4);
    for (int i = 0; i < kLinesEach; ++i) {
        ScoreLine line;
        line.time = "20240506_090507";
        line.name = NameOf(student, i);
        ResultsLogOptions options;
        // Bounded only so that a broken lock cannot hang the test.
        options.lock_wait_ms = 300000;
        if (!AppendToResultsLog(folder, line, options).written) ::_exit(1);
    }
    ::_exit(0);
}

// Every student's lines stand once each, newest first, between the header
// and the end of the log, with nothing else in between.
void ExpectEveryLineOnce(const std::string& log) {
    const std::string header = ResultsLogHeader() + "\r";
    ASSERT_EQ(log.compare(0, header.size(), header), 0);
    const std::string tail = "\n\r\n";
    ASSERT_GE(log.size(), header.size() + tail.size());
    ASSERT_EQ(log.compare(log.size() - tail.size(), tail.size(), tail), 0);
    std::string body = log.substr(header.size(), log.size() - header.size() - tail.size());
    std::vector<std::string> lines;
    for (size_t at = 0; at < body.size();) {
        const size_t end = body.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a fragment at the end: " << body.substr(at);
        lines.push_back(body.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(lines.size(), size_t(kStudents * kLinesEach));
    // Newest first: each student's later line stands above its earlier one.
    std::map<std::string, size_t> position;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t name_from = lines[i].find(',') + 1;
        const std::string name = lines[i].substr(name_from, lines[i].find(',', name_from) - name_from);
        EXPECT_EQ(lines[i], "20240506_090507," + name + ",0,0,0,0,0,0");
        EXPECT_TRUE(position.emplace(name, i).second) << "twice: " << name;
    }
    for (int s = 0; s < kStudents; ++s) {
        for (int i = 0; i < kLinesEach; ++i) {
            SCOPED_TRACE(NameOf(s, i));
            ASSERT_EQ(position.count(NameOf(s, i)), 1u);
            if (i > 0) {
                EXPECT_LT(position[NameOf(s, i)], position[NameOf(s, i - 1)]);
            }
        }
    }
}

TEST(ResultsLogClass, TwentyStudentsSubmittingAtOnceLoseNoLine) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        mode_t folder_mode;
        bool log_made_first;  // by this test's user, open to all
    };
    const Case cases[] = {
        // Everyone may replace the log: its writers rename new logs over it,
        // and the first ones race to make it.
        {"open folder, no log yet", 0777, false},
        // Only its owner may replace it (root here): the others write in
        // place, under the same lock.
        {"sticky folder, a log of the teacher", 01777, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClassFolder folder(c.folder_mode);
        ASSERT_FALSE(folder.path().empty());
        if (c.log_made_first) {
            ASSERT_TRUE(store::WriteWholeFile(folder.log(), ""));
            ASSERT_EQ(::chmod(folder.log().c_str(), 0666), 0);
        }
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int s = 0; s < kStudents; ++s) {
            // As root, every third student is a user of its own.
            const uid_t user = root && s % 3 == 1 ? kFirstOtherUser + uid_t(s) : ::geteuid();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) Student(folder.path(), s, user, start[0]);
            children.push_back(child);
        }
        ::close(start[0]);
        const std::string go(kStudents, 'g');
        ASSERT_EQ(::write(start[1], go.data(), go.size()), ssize_t(go.size()));
        ::close(start[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        ExpectEveryLineOnce(store::ReadWholeFile(folder.log()).value_or(""));
        // Nothing left beside the log.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// A writer that never lets go: the others stop waiting at the bound and say
// so, and the log is as it was.
TEST(ResultsLogClass, ALockThatIsNotFreedInTimeIsReportedAndNothingIsWritten) {
    ClassFolder folder(0700);
    ASSERT_FALSE(folder.path().empty());
    const std::string old_log = InsertResultsLogLine({}, "old,line,1,1,0,0,0,0");
    ASSERT_TRUE(store::WriteWholeFile(folder.log(), old_log));
    const int holder = ::open(folder.log().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    ScoreLine line;
    line.time = "20240506_090507";
    line.name = store::gbk("等");
    ResultsLogOptions options;
    options.lock_wait_ms = 0;
    const ResultsLogWrite refused = AppendToResultsLog(folder.path(), line, options);
    EXPECT_FALSE(refused.written);
    EXPECT_NE(refused.message.find("别的程序一直在写这个文件"), std::string::npos) << refused.message;
    EXPECT_EQ(store::ReadWholeFile(folder.log()).value_or(""), old_log);

    ::close(holder);
    EXPECT_TRUE(AppendToResultsLog(folder.path(), line, options).written);
}

}  // namespace
}  // namespace examdesk
