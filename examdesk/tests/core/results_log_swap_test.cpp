// Another user of an open shared folder swaps a link to the student's own
// file with the results log, again and again, while the student submits:
// no line lands in the student's file, and every line reported written is in
// the log.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/results_log.h"
#include "store/name_swapper.h"
#include "store/whole_file.h"
#include "tests/core/support/other_users.h"

namespace examdesk {
namespace {

using testing::User;
using testing::UsersFolder;

constexpr int kWrites = 1000;
constexpr int kTriesAllowed = 5000000;
const User kStudent{54310, 54310, {}};
const User kSwapper{54311, 54311, {}};

std::string LineName(int write) { return "w" + std::to_string(write); }

TEST(ResultsLogSwap, ALinkSwappedWithTheLogNeverReceivesALine) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    struct Case {
        const char* what;
        bool students_log;  // else the teacher's (root's), open to all
    };
    const Case cases[] = {
        {"the student's log: replaced by a new file", true},
        {"the teacher's log: written in place", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsersFolder home(0700, kStudent.uid, kStudent.gid);
        UsersFolder shared(0777);
        ASSERT_FALSE(home.path().empty() || shared.path().empty());
        const std::string victim = home / "victim.txt";
        ASSERT_TRUE(store::WriteWholeFile(victim, "private"));
        ASSERT_EQ(::chown(victim.c_str(), kStudent.uid, kStudent.gid), 0);
        ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
        const std::string log = shared / kResultsLogName;
        ASSERT_TRUE(store::WriteWholeFile(log, InsertResultsLogLine({}, "old,line,1,1,0,0,0,0")));
        if (c.students_log) {
            ASSERT_EQ(::chown(log.c_str(), kStudent.uid, kStudent.gid), 0);
            ASSERT_EQ(::chmod(log.c_str(), 0644), 0);
        } else {
            ASSERT_EQ(::chmod(log.c_str(), 0666), 0);
        }

        const std::string swap = shared / "swap";
        ASSERT_EQ(::symlink(victim.c_str(), swap.c_str()), 0);
        ASSERT_EQ(::lchown(swap.c_str(), kSwapper.uid, kSwapper.gid), 0);
        store::testing::NameSwapper swapper({{swap, log}}, kSwapper.uid);
        ASSERT_TRUE(swapper.started()) << "the swapper did not start";

        int reports[2];
        ASSERT_EQ(::pipe2(reports, O_CLOEXEC), 0);
        const pid_t student = testing::StartAsUser(kStudent, [&] {
            ::close(reports[0]);
            // Each line is tried again until it is written, as the student
            // would answer the box; most tries meet the link and are refused.
            for (int i = 0, tries = 0; i < kWrites && tries < kTriesAllowed; ++tries) {
                ScoreLine line;
                line.time = "20240506_090507";
                line.name = LineName(i);
                if (!AppendToResultsLog(shared.path(), line).written) continue;
                if (::write(reports[1], &i, sizeof i) != sizeof i) return 1;
                ++i;
            }
            return 0;
        });
        ::close(reports[1]);
        std::vector<int> written;
        for (int i = 0; ::read(reports[0], &i, sizeof i) == sizeof i;) written.push_back(i);
        ::close(reports[0]);
        EXPECT_EQ(testing::WaitForChild(student), 0);
        swapper.Stop();

        const std::string victim_after = store::ReadWholeFile(victim).value_or("<missing>");
        EXPECT_TRUE(victim_after == "private") << "the student's file became " << victim_after.size()
                                               << " bytes long";
        // The swap stopped somewhere: the log is under one of the two names,
        // the link under the other.
        std::string found;
        int logs = 0;
        for (const std::string& name : {log, swap}) {
            struct stat st {};
            ASSERT_EQ(::lstat(name.c_str(), &st), 0) << name;
            if (S_ISREG(st.st_mode)) {
                found = store::ReadWholeFile(name).value_or("");
                ++logs;
            }
        }
        ASSERT_EQ(logs, 1);
        EXPECT_EQ(written.size(), size_t(kWrites));
        for (const int i : written) {
            const std::string field = "," + LineName(i) + ",";
            const size_t at = found.find(field);
            ASSERT_NE(at, std::string::npos) << LineName(i) << " was reported written";
            EXPECT_EQ(found.find(field, at + 1), std::string::npos) << LineName(i) << " twice";
        }
    }
}

}  // namespace
}  // namespace examdesk
