#pragma once
// A browser view for the page automation tests: a top-level window with the
// view two containers down, as the exam windows hold theirs. Browser tests
// share one per suite because the engine is slow to start; every wait here
// is bounded.

#include "platform/browser_control.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace examdesk::testing {

class TestBrowser {
public:
    TestBrowser() : window_(std::make_unique<QWidget>()) {
        auto* outer = new QWidget(window_.get());
        auto* inner = new QWidget(outer);
        view_ = new platform::BrowserControl(inner);
        view_->resize(640, 480);
        inner->resize(640, 480);
        outer->resize(640, 480);
        window_->resize(640, 480);
        window_->show();
        view_->Navigate("about:blank");
    }

    QWidget* window() const { return window_.get(); }
    platform::BrowserControl* view() const { return view_; }

    // What a test reads or sets up in the page, past the classes under test:
    // in the page's own script world, or in the program's, where the page
    // calls run.
    QVariant Eval(const QString& script) const { return view_->RunScript(script); }
    QVariant EvalInProgramWorld(const QString& script) const { return view_->RunProgramScript(script); }

    // Waits until `condition` (JavaScript) holds, at most `bound_ms`.
    bool WaitUntil(const QString& condition, int bound_ms = 10000) const {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < bound_ms) {
            if (Eval(condition).toBool()) return true;
            QTest::qWait(20);
        }
        return false;
    }

private:
    std::unique_ptr<QWidget> window_;
    platform::BrowserControl* view_ = nullptr;
};

// A fixture whose tests share one browser per suite.
template <typename Suite>
class BrowserSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { browser_ = new TestBrowser; }
    static void TearDownTestSuite() {
        delete browser_;
        browser_ = nullptr;
    }
    static inline TestBrowser* browser_ = nullptr;
};

inline bool WriteTestFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace examdesk::testing
