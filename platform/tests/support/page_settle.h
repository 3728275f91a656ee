#pragma once
// Window tests let a real page work (pictures, workers, timers) until what
// they look for has happened.

#include <QElapsedTimer>
#include <QString>

#include "platform/browser_control.h"
#include "platform/wait_pumping.h"

namespace platform::test_support {

// Asks the page `condition` until it holds, at most `bound_ms` (a bound
// that only a page that never gets there reaches).
// `program_world` asks in the program's script world, which answers also
// where the page's scripts are off.
inline bool SettleInPage(BrowserControl& browser, const QString& condition, int bound_ms,
                         bool program_world = false) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < bound_ms) {
        if ((program_world ? browser.RunProgramScript(condition) : browser.RunScript(condition)).toBool()) return true;
        WaitPumping(50000);
    }
    return false;
}

}  // namespace platform::test_support
