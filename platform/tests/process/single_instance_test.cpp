// The single-instance lock between real processes: a probe executable holds
// or asks for the lock while this test looks on.
#include "platform/single_instance.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "store/scoped_env.h"
#include "store/scratch_folder.h"

extern char** environ;

namespace platform {
namespace {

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
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string exe = SINGLE_INSTANCE_PROBE;
    std::string hold_word = "hold";
    char* argv[] = {exe.data(), const_cast<char*>(name.c_str()), hold ? hold_word.data() : nullptr,
                    nullptr};
    Probe probe;
    EXPECT_EQ(posix_spawn(&probe.pid, exe.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') probe.first_line += c;
    close(out[0]);
    if (!hold) {
        int status = 0;
        waitpid(probe.pid, &status, 0);
        probe.pid = -1;
    }
    return probe;
}

std::string Ask(const std::string& name) { return StartProbe(name, false).first_line; }

void Kill(Probe& probe) {
    kill(probe.pid, SIGKILL);
    int status = 0;
    waitpid(probe.pid, &status, 0);
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override { runtime_env_.emplace("XDG_RUNTIME_DIR", runtime_.path()); }
    void TearDown() override { runtime_env_.reset(); }

    store::testing::ScratchFolder runtime_{"runtime"};
    std::optional<store::ScopedEnv> runtime_env_;
};

TEST_F(SingleInstance, SecondStartIsRefusedWhileTheFirstLivesAndRunsAfterItWasKilled) {
    Probe first = StartProbe("usb756", true);
    ASSERT_EQ(first.first_line, "0");
    EXPECT_EQ(Ask("usb756"), "1");
    EXPECT_TRUE(IsAlreadyRunning("usb756"));
    EXPECT_EQ(Ask("usb854"), "0") << "the other program's name is not locked";
    EXPECT_TRUE(std::filesystem::exists(runtime_ / "usb756.lock"));

    Kill(first);
    EXPECT_EQ(Ask("usb756"), "0");
}

TEST_F(SingleInstance, TheHolderAsksAgainWithoutLockingItselfOut) {
    EXPECT_FALSE(IsAlreadyRunning("usb854-self"));
    EXPECT_FALSE(IsAlreadyRunning("usb854-self"));
    EXPECT_EQ(Ask("usb854-self"), "1");
}

TEST_F(SingleInstance, AMissingRuntimeFolderCountsAsNoOtherInstance) {
    setenv("XDG_RUNTIME_DIR", (runtime_ / "missing").c_str(), 1);
    EXPECT_FALSE(IsAlreadyRunning("usb756-nofolder"));
    EXPECT_FALSE(IsAlreadyRunning(""));
}

TEST(SingleInstanceLockPath, RuntimeFolderElseTemporaryFolderWithTheUser) {
    const store::ScopedEnv keep_runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    const store::ScopedEnv keep_tmpdir("TMPDIR", std::nullopt);
    EXPECT_EQ(SingleInstanceLockPath("usb756"), "/run/user/1000/usb756.lock");
    EXPECT_EQ(SingleInstanceLockPath("a/../b"), "/run/user/1000/a_.._b.lock");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(SingleInstanceLockPath("usb854"),
              "/var/tmp/usb854-" + std::to_string(getuid()) + ".lock");
}

}  // namespace
}  // namespace platform
