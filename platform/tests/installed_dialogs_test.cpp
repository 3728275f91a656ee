/*
 * Checks that a ScopedDialogs puts the given store::Dialogs behind GetDialogs() for its lifetime,
 * so workflows such as ShowTimedMessage reach it, and that the one in use before is back once the
 * scope closes.
 */
#include "platform/installed_dialogs.h"

#include <gtest/gtest.h>

#include "platform/timed_message.h"
#include "store/scripted_dialogs.h"

namespace platform {
namespace {

TEST(InstalledDialogs, WorkflowsReachTheInstalledDialogsAndTheOldOneComesBack) {
    // Kept by address so the check after the inner scope closes can show the earlier Dialogs came
    // back.
    store::Dialogs* const before = &GetDialogs();
    {
        store::ScriptedDialogs scripted;
        ScopedDialogs installed(scripted);
        // The answer is queued before the call, so the message returns kTimedOut at once and no
        // real box ever waits.
        scripted.QueueAnswer(store::answer::kTimedOut);
        EXPECT_EQ(&GetDialogs(), &scripted);
        EXPECT_EQ(ShowTimedMessage("已经有程序在运行！", "程序已经运行，请不要重复！", 4000),
                  store::answer::kTimedOut);
        // Exactly one recorded box, so the message went only to the scripted Dialogs.
        ASSERT_EQ(scripted.shown().size(), 1u);
        EXPECT_EQ(scripted.shown()[0].caption, "已经有程序在运行！");
        EXPECT_EQ(scripted.shown()[0].timeout_ms, 4000);
        EXPECT_EQ(scripted.shown()[0].style, store::box::kOk);
    }
    // The ScopedDialogs has been destroyed here, and with it the scripted Dialogs it pointed at.
    EXPECT_EQ(&GetDialogs(), before);
}

}  // namespace
}  // namespace platform
