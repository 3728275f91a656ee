#include "platform/install_platform.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform
