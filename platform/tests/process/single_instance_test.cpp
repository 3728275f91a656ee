// The single-instance lock between real processes: a probe executable holds
// or asks for the lock while this test looks on.
#include "platform/single_instance.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "store/scoped_env.h"
#include "store/scratch_folder.h"

// Passed to posix_spawn so the probe inherits this process's environment, including the
// XDG_RUNTIME_DIR the fixture sets.
extern char** environ;

namespace platform {
namespace {

// pid is set back to -1 once the probe has been reaped.
struct Probe {
    pid_t pid = -1;
    std::string first_line;
};

// Starts the probe and reads its answer line; "hold" leaves it running.
Probe StartProbe(const std::string& name, bool hold) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The probe's standard output goes to the pipe's write end, and the probe's copy of the read
    // end is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string exe = SINGLE_INSTANCE_PROBE;
    std::string hold_word = "hold";
    // Without hold the third slot is nullptr, which ends argv right after the name.
    char* argv[] = {exe.data(), const_cast<char*>(name.c_str()), hold ? hold_word.data() : nullptr,
                    nullptr};
    Probe probe;
    EXPECT_EQ(posix_spawn(&probe.pid, exe.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets read hit end of file, rather than block, if the probe
    // exits without a newline.
    close(out[1]);
    // Reads byte by byte up to the newline, so a holding probe can stay alive after answering.
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') probe.first_line += c;
    close(out[0]);
    if (!hold) {
        int status = 0;
        // A non-holding probe is reaped here so it leaves no zombie.
        waitpid(probe.pid, &status, 0);
        probe.pid = -1;
    }
    return probe;
}

std::string Ask(const std::string& name) { return StartProbe(name, false).first_line; }

void Kill(Probe& probe) {
    // SIGKILL gives the probe no chance to clean up, so a later ask shows whether the lock frees
    // itself when its holder dies.
    kill(probe.pid, SIGKILL);
    int status = 0;
    waitpid(probe.pid, &status, 0);
}

class SingleInstance : public ::testing::Test {
protected:
    // Each test gets its own runtime folder. runtime_ is declared first, so it outlives the
    // ScopedEnv that TearDown resets.
    void SetUp() override { runtime_env_.emplace("XDG_RUNTIME_DIR", runtime_.path()); }
    void TearDown() override { runtime_env_.reset(); }

    store::testing::ScratchFolder runtime_{"runtime"};
    std::optional<store::ScopedEnv> runtime_env_;
};

TEST_F(SingleInstance, SecondStartIsRefusedWhileTheFirstLivesAndRunsAfterItWasKilled) {
    Probe first = StartProbe("usb756", true);
    // The probe prints 0 when no other instance holds the name and 1 when one does.
    ASSERT_EQ(first.first_line, "0");
    EXPECT_EQ(Ask("usb756"), "1");
    EXPECT_TRUE(IsAlreadyRunning("usb756"));
    EXPECT_EQ(Ask("usb854"), "0") << "the other program's name is not locked";
    // The lock is the name plus .lock inside XDG_RUNTIME_DIR.
    EXPECT_TRUE(std::filesystem::exists(runtime_ / "usb756.lock"));

    Kill(first);
    EXPECT_EQ(Ask("usb756"), "0");
}

TEST_F(SingleInstance, TheHolderAsksAgainWithoutLockingItselfOut) {
    EXPECT_FALSE(IsAlreadyRunning("usb854-self"));
    // A second ask from the same process still answers false. The lock it now holds makes the
    // probe answer 1.
    EXPECT_FALSE(IsAlreadyRunning("usb854-self"));
    EXPECT_EQ(Ask("usb854-self"), "1");
}

TEST_F(SingleInstance, AMissingRuntimeFolderCountsAsNoOtherInstance) {
    setenv("XDG_RUNTIME_DIR", (runtime_ / "missing").c_str(), 1);
    EXPECT_FALSE(IsAlreadyRunning("usb756-nofolder"));
    // An empty name also counts as not running.
    EXPECT_FALSE(IsAlreadyRunning(""));
}

TEST(SingleInstanceLockPath, RuntimeFolderWhenSet) {
    const store::ScopedEnv keep_runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(SingleInstanceLockPath("usb756"), "/run/user/1000/usb756.lock");
    // Slashes become underscores, so a name cannot reach outside the folder.
    EXPECT_EQ(SingleInstanceLockPath("a/../b"), "/run/user/1000/a_.._b.lock");
}

// Without a runtime folder the lock must still be out of other users' reach.
class LockWithoutRuntimeFolder : public SingleInstance {
protected:
    void SetUp() override {
        SingleInstance::SetUp();
        // Unset after the base SetUp, so the base TearDown's reset still restores the original
        // value.
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::create_directory(temp_);
        std::filesystem::create_directory(home_);
        // With 0755 only the owner can write to home, which makes it a usable fallback.
        ASSERT_EQ(chmod(home_.c_str(), 0755), 0);
        tmpdir_env_.emplace("TMPDIR", temp_);
        home_env_.emplace("HOME", home_);
    }
    void TearDown() override {
        home_env_.reset();
        tmpdir_env_.reset();
        SingleInstance::TearDown();
    }

    // The per-user lock folder under TMPDIR, named with the effective user id.
    std::string OwnFolder() const { return temp_ + "/exam-locks-" + std::to_string(geteuid()); }

    const std::string temp_ = runtime_.path() + "/tmp";
    const std::string home_ = runtime_.path() + "/home";
    std::optional<store::ScopedEnv> tmpdir_env_, home_env_;
};

TEST_F(LockWithoutRuntimeFolder, LivesInAFolderOnlyTheUserCanWrite) {
    EXPECT_EQ(SingleInstanceLockPath("usb854"), OwnFolder() + "/usb854.lock");
    struct stat st {};
    ASSERT_EQ(lstat(OwnFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may read, write or enter it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    Probe first = StartProbe("usb854", true);
    ASSERT_EQ(first.first_line, "0");
    EXPECT_EQ(Ask("usb854"), "1");
    EXPECT_TRUE(std::filesystem::exists(OwnFolder() + "/usb854.lock"));
    Kill(first);
}

TEST_F(LockWithoutRuntimeFolder, AFolderOfThatNameOthersCanReachIsNotUsed) {
    const std::string elsewhere = runtime_.path() + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    ASSERT_EQ(chmod(elsewhere.c_str(), 0700), 0);
    // Each case plants something unsafe at the per-user folder's path. A plant returns false where
    // this process lacks the rights, such as a chown to another user without privilege.
    struct Case {
        const char* what;
        std::function<bool()> plant;  // false: cannot be planted here
    } const cases[] = {
        {"open to all", [&] { return mkdir(OwnFolder().c_str(), 0700) == 0 && chmod(OwnFolder().c_str(), 01777) == 0; }},
        {"a link to a folder", [&] { return symlink(elsewhere.c_str(), OwnFolder().c_str()) == 0; }},
        {"another user's", [&] {
             return mkdir(OwnFolder().c_str(), 0700) == 0 && chown(OwnFolder().c_str(), 54321, 54321) == 0;
         }},
    };
    for (const Case& c : cases) {
        // Clears the previous case's plant; remove_all removes a link itself, not the folder it
        // points to.
        std::filesystem::remove_all(OwnFolder());
        if (!c.plant()) {
            std::cout << "not planted: " << c.what << "\n";
            continue;
        }
        // With the per-user folder refused, the lock falls back to the home folder.
        EXPECT_EQ(SingleInstanceLockPath("usb756"), home_ + "/usb756.lock") << c.what;
        // And without a home folder of the user's own, no lock at all.
        ASSERT_EQ(chmod(home_.c_str(), 0777), 0);
        // Once home is writable by all, no path is given and IsAlreadyRunning answers false.
        EXPECT_EQ(SingleInstanceLockPath("usb756"), "") << c.what;
        EXPECT_FALSE(IsAlreadyRunning("usb756-" + std::string(c.what)));
        // Restores home for the next case.
        ASSERT_EQ(chmod(home_.c_str(), 0755), 0);
    }
    std::filesystem::remove_all(OwnFolder());
}

}  // namespace
}  // namespace platform
