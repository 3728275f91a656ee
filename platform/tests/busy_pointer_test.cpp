/*
 * Checks that BusyPointer objects nest: the wait cursor is shown while any of them is alive, and
 * the override cursor is cleared only when the outermost one is destroyed.
 */
#include "platform/busy_pointer.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(BusyPointerTest, NestedPointersRestoreTheNormalPointerOnlyWhenTheLastEnds) {
    EXPECT_FALSE(BusyPointer::Showing());
    {
        BusyPointer outer;
        {
            BusyPointer inner;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The inner pointer has ended, but the outer one still keeps the pointer busy.
        EXPECT_TRUE(BusyPointer::Showing());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_FALSE(BusyPointer::Showing());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace platform
