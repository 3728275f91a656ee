/*
 * A death test checking that ShowFatalErrorAndExit shows its message through the installed
 * scripted dialogs, prints it on standard error and exits with code 1.
 */
#include "platform/fatal_error_box.h"

#include <gtest/gtest.h>

#include "platform/installed_dialogs.h"
#include "store/scripted_dialogs.h"

namespace platform {
namespace {

TEST(FatalErrorBox, ShowsTheBoxAndEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            store::ScriptedDialogs scripted;
            SetDialogs(&scripted);
            ShowFatalErrorAndExit("指定字段不存在");
        },
        ::testing::ExitedWithCode(1), "运行时出错! 指定字段不存在");
}

}  // namespace
}  // namespace platform
