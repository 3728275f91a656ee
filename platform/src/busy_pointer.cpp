/*
 * Each live BusyPointer keeps a wait cursor pushed and counted; Showing reports whether any of
 * them is still alive.
 */
#include "platform/busy_pointer.h"

#include <QApplication>
#include <QCursor>

namespace platform {

namespace {
int g_depth = 0;
}

BusyPointer::BusyPointer() {
    ++g_depth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() {
    QApplication::restoreOverrideCursor();
    --g_depth;
}

bool BusyPointer::Showing() { return g_depth > 0; }

}  // namespace platform
