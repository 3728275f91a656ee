#pragma once
// The editor's page runs none of its own scripts; tests look into it from
// the control's own script world, where the program's calls run.

#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "platform/browser_control.h"

namespace qbforge::testing {

// Runs `script` in the control's own world and waits for its value; invalid
// when it did not answer within `timeout_ms`.
inline QVariant RunInOwnWorld(platform::BrowserControl& browser, const QString& script,
                              int timeout_ms = 1000) {
    QVariant value;
    bool done = false;
    QEventLoop loop;
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    browser.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                  [&](const QVariant& v) {
                                      value = v;
                                      done = true;
                                      loop.quit();
                                  });
    if (!done) loop.exec();
    return value;
}

}  // namespace qbforge::testing
