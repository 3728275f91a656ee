// Whoever could write the results log can still write it after a classmate
// wrote a line: its owner, group, permission bits and access list stay; and
// a log the program makes in a folder the class may write is open to them.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/results_log.h"
#include "store/whole_file.h"
#include "tests/core/support/other_users.h"

namespace examdesk {
namespace {

using testing::User;
using testing::UsersFolder;

constexpr uid_t kTeacher = 54320;
constexpr gid_t kClass = 54329;
constexpr gid_t kElsewhere = 54328;  // a group no classmate is in

User Classmate(int n) {
    const uid_t id = 54321 + uid_t(n);
    return {id, id, {kClass}, 022};
}

// Appends a line named `name` as `user`; the child's message on failure.
::testing::AssertionResult AppendAs(const User& user, const std::string& folder,
                                    const std::string& name) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return ::testing::AssertionFailure() << "no pipe";
    const int code = testing::RunAsUser(user, [&] {
        ::close(pipe_ends[0]);
        ScoreLine line;
        line.time = "20240506_090507";
        line.name = name;
        const ResultsLogWrite write = AppendToResultsLog(folder, line);
        (void)!::write(pipe_ends[1], write.message.data(), write.message.size());
        return write.written ? 0 : 1;
    });
    ::close(pipe_ends[1]);
    std::string message;
    char buffer[1024];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(n));
    ::close(pipe_ends[0]);
    if (code == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " (exit " << code << "): " << message;
}

std::optional<std::string> AccessList(const std::string& path) {
    char buffer[1024];
    const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    return std::string(buffer, size_t(n));
}

// The kernel's form of an access list: user, group and others as the mode
// gives them, plus `extra_user` with read and write, and the mask.
std::string AccessListWith(mode_t mode, uid_t extra_user) {
    std::string list;
    const auto add = [&list](uint16_t tag, uint16_t perm, uint32_t id) {
        char entry[8];
        std::memcpy(entry, &tag, 2);
        std::memcpy(entry + 2, &perm, 2);
        std::memcpy(entry + 4, &id, 4);
        list.append(entry, sizeof entry);
    };
    const uint32_t version = 2;
    list.append(reinterpret_cast<const char*>(&version), 4);
    const uint32_t none = 0xFFFFFFFF;
    add(0x01, uint16_t((mode >> 6) & 7), none);  // owner
    add(0x02, 6, extra_user);                    // a named user
    add(0x04, uint16_t((mode >> 3) & 7), none);  // owning group
    add(0x10, 6, none);                          // mask
    add(0x20, uint16_t(mode & 7), none);         // others
    return list;
}

std::string Lines(const std::string& log) { return log.substr(kResultsLogInsertOffset); }

TEST(ResultsLogAccess, ThreeClassmatesOfOneGroupEachAddTheirLines) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the class";
    struct Case {
        const char* what;
        bool teacher_made_the_log;
        uid_t owner_after;
    };
    const Case cases[] = {
        {"the teacher's log, 664 for the class's group", true, kTeacher},
        // The first classmate makes it; later, as its owner, replaces it.
        {"no log yet", false, Classmate(0).uid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsersFolder folder(0775, kTeacher, kClass);
        ASSERT_FALSE(folder.path().empty());
        const std::string log = folder / kResultsLogName;
        if (c.teacher_made_the_log) {
            ASSERT_TRUE(store::WriteWholeFile(log, ""));
            ASSERT_EQ(::chown(log.c_str(), kTeacher, kClass), 0);
            ASSERT_EQ(::chmod(log.c_str(), 0664), 0);
        }
        for (int round = 0; round < 2; ++round) {
            for (int n = 0; n < 3; ++n) {
                EXPECT_TRUE(AppendAs(Classmate(n), folder.path(),
                                     "c" + std::to_string(n) + "-" + std::to_string(round)));
            }
        }
        const std::string lines = Lines(store::ReadWholeFile(log).value_or(""));
        for (const char* name : {"c0-0", "c1-0", "c2-0", "c0-1", "c1-1", "c2-1"}) {
            EXPECT_NE(lines.find("," + std::string(name) + ","), std::string::npos) << name;
        }
        struct stat st {};
        ASSERT_EQ(::stat(log.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner_after);
        EXPECT_EQ(st.st_gid, kClass);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
    }
}

// Where the writer can make a new log exactly like the old one it replaces
// the log; elsewhere it writes in place. Either way, what the log lets in
// stays.
TEST(ResultsLogAccess, TheLogKeepsItsOwnerGroupModeAndAccessList) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the class";
    const User writer = Classmate(0);
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool access_list;
        bool replaced;
    };
    const Case cases[] = {
        {"the writer's log", writer.uid, kClass, 0664, false, true},
        {"the writer's log with an access list", writer.uid, kClass, 0660, true, true},
        {"the writer's log of a group the writer is not in", writer.uid, kElsewhere, 0666, false,
         false},
        {"the teacher's log", kTeacher, kClass, 0664, false, false},
        {"the teacher's log with an access list", kTeacher, kElsewhere, 0660, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsersFolder folder(0777);
        ASSERT_FALSE(folder.path().empty());
        const std::string log = folder / kResultsLogName;
        ASSERT_TRUE(store::WriteWholeFile(log, InsertResultsLogLine({}, "old,line,1,1,0,0,0,0")));
        ASSERT_EQ(::chown(log.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(log.c_str(), c.mode), 0);
        if (c.access_list) {
            const std::string list = AccessListWith(c.mode, writer.uid);
            if (::setxattr(log.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0) {
                GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
            }
        }
        struct stat before {};
        ASSERT_EQ(::stat(log.c_str(), &before), 0);
        const std::optional<std::string> list_before = AccessList(log);

        ASSERT_TRUE(AppendAs(writer, folder.path(), "new"));

        struct stat after {};
        ASSERT_EQ(::stat(log.c_str(), &after), 0);
        EXPECT_NE(Lines(store::ReadWholeFile(log).value_or("")).find(",new,"), std::string::npos);
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(AccessList(log), list_before);
        EXPECT_EQ(list_before.has_value(), c.access_list);
    }
}

// A log made new where others may write the folder lets them write it too,
// whatever the maker's umask; elsewhere the umask stands.
TEST(ResultsLogAccess, ANewLogIsOpenToThoseWhoMayWriteTheFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the class";
    struct Case {
        const char* what;
        mode_t folder_mode;
        uid_t folder_owner;
        gid_t folder_group;
        gid_t log_group;
        mode_t log_mode;
    };
    const User maker{Classmate(0).uid, Classmate(0).gid, {kClass}, 077};
    const Case cases[] = {
        {"a folder of the class's group", 0770, kTeacher, kClass, kClass, 0660},
        {"an open sticky folder", 01777, kTeacher, kTeacher, maker.gid, 0606},
        {"the maker's folder that others may only enter", 0755, maker.uid, kClass, maker.gid, 0600},
        // The maker cannot give the log a group it is not in: that group
        // gets no rights to a log of the maker's own group.
        {"the maker's folder of another group", 0775, maker.uid, kElsewhere, maker.gid, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsersFolder folder(c.folder_mode, c.folder_owner, c.folder_group);
        ASSERT_FALSE(folder.path().empty());
        ASSERT_TRUE(AppendAs(maker, folder.path(), "first"));
        struct stat st {};
        ASSERT_EQ(::stat((folder / kResultsLogName).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, maker.uid);
        EXPECT_EQ(st.st_gid, c.log_group);
        EXPECT_EQ(st.st_mode & 07777, c.log_mode);
    }
}

}  // namespace
}  // namespace examdesk
