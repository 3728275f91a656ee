// The browser control never ends the program for a page. Started with
// --single-process, the engine runs the page inside the program and reports
// the program's own process as the page's: ending a page that does not
// answer would end the exam. The control leaves such a page running, says
// so, and goes on.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "../src/render_process_end.h"
#include "platform/browser_control.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kChildVariable = "EXAM_SINGLE_PROCESS_CHILD";

TEST(RenderProcessEnd, NeverTheProgramItsParentInitOrAGroup) {
    for (const qint64 pid : {qint64(-1), qint64(0), qint64(1), qint64(::getpid()), qint64(::getppid())}) {
        EXPECT_FALSE(MayEndRenderProcess(pid)) << pid;
    }
    EXPECT_TRUE(MayEndRenderProcess(qint64(::getpid()) + 100000));
}

// Run by the test below in a process of its own, whose engine starts with
// --single-process.
TEST(SingleProcessEngine, PageInsideTheProgram) {
    if (!qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "run by the test beside it";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile page(dir.filePath("page.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>inside</p></body></html>");
    page.close();
    BrowserControl browser;
    browser.resize(300, 200);
    browser.show();
    ASSERT_TRUE(browser.Navigate(page.fileName()));
    ASSERT_EQ(browser.page()->renderProcessPid(), qint64(::getpid())) << "the page runs inside the program";
    EXPECT_EQ(browser.EndRenderProcess(), BrowserControl::ProcessEnd::kInsideProgram);
    EXPECT_EQ(browser.RunScript("6 * 7"), 42) << "the page goes on";
    std::printf("still running\n");
    std::fflush(stdout);
    // The engine's threads need not be taken down for this.
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(SingleProcessEngine, APageInsideTheProgramIsNeverEnded) {
    if (qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QTWEBENGINE_CHROMIUM_FLAGS=", 0) == 0) continue;
        environment.push_back(entry);
    }
    environment.push_back(std::string(kChildVariable) + "=1");
    environment.push_back("QTWEBENGINE_CHROMIUM_FLAGS=" + qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").toStdString() +
                          " --single-process");
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=SingleProcessEngine.PageInsideTheProgram";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << output;
    EXPECT_NE(output.find("still running"), std::string::npos) << output;
}

}  // namespace
}  // namespace platform
