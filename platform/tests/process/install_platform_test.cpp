/*
 * Death tests for InstallPlatform. After it, a library fatal error ends the process with code 1
 * through the runtime error box. Crossing the file-size limit makes write fail with EFBIG instead
 * of raising SIGXFSZ.
 */
#include "platform/install_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/installed_dialogs.h"
#include "store/fatal_error.h"
#include "store/scripted_dialogs.h"

namespace platform {
namespace {

TEST(InstallPlatform, LibraryMisuseEndsTheProgramThroughTheRuntimeErrorBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallPlatform();
            store::ScriptedDialogs scripted;
            SetDialogs(&scripted);
            store::FatalError("未指定当前数据库或者指定数据库未打开");
        },
        ::testing::ExitedWithCode(1), "运行时出错! 未指定当前数据库或者指定数据库未打开");
}

// A lab's file-size limit: the write that crosses it fails (the programs
// report it like a full disk) instead of ending the program with SIGXFSZ.
TEST(InstallPlatform, AWriteAcrossTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::signal(SIGXFSZ, SIG_DFL);
            InstallPlatform();
            std::string name = "/tmp/size-limit-XXXXXX";
            const int fd = ::mkstemp(name.data());
            ::unlink(name.c_str());
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 16;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const std::string bytes(64, 'x');
            const bool first_fits = ::write(fd, bytes.data(), bytes.size()) == 16;
            const bool crossing_fails = ::write(fd, bytes.data(), bytes.size()) < 0 && errno == EFBIG;
            std::_Exit(first_fits && crossing_fails ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace platform
