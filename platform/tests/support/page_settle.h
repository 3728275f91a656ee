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
inline bool SettleInPage(BrowserControl& browser, const QString& condition, int bound_ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < bound_ms) {
        if (browser.RunScript(condition).toBool()) return true;
        WaitPumping(50000);
    }
    return false;
}

}  // namespace platform::test_support
