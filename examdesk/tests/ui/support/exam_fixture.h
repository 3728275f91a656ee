#pragma once
// What the window tests of the exam client share: a program folder of their
// own (with pages written below it too), the scripted boxes, an ExamProgram
// whose ending is recorded instead of leaving the test, addresses opened
// "outside" caught before they reach the desktop, window timers that tick
// only by hand, and bounded waits.

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/installed_dialogs.h"
#include "tests/ui/support/opened_addresses.h"
#include "platform/word_processor.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"
#include "tests/core/support/temp_folder.h"
#include "ui/exam_program.h"
#include "ui/window_timer.h"

namespace examdesk::testing {

// Handles events until `done` holds or `timeout_ms` passed; the result of
// `done` at the end.
inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline std::string UniqueInstanceName() {
    static std::atomic<int> serial{0};
    return "examdesk-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
}

class ExamFixture : public ::testing::Test {
protected:
    ExamFixture() : temp_(dir_.path()), installed_(dialogs_) {
        // No word processor starts from a test.
        platform::SetWordProcessorCommands({"true"});
    }
    ~ExamFixture() override {
        program_.reset();
        platform::SetWordProcessorCommands({});
    }

    // The program over the fixture's folder; `options` may be adjusted first.
    ExamProgram& MakeProgram(ExamProgramOptions options = {}) {
        options.program_folder = dir_.path();
        options.single_instance_name = instance_name_;
        options.end_program = [this](int code) { exit_codes_.push_back(code); };
        if (options.browser_major_version < 0) options.browser_major_version = 100;
        program_ = std::make_unique<ExamProgram>(std::move(options));
        return *program_;
    }

    bool BoxShown(const std::string& caption) const {
        for (const auto& shown : dialogs_.shown()) {
            if (shown.caption == caption) return true;
        }
        return false;
    }

    const store::ScriptedDialogs::Shown* FindBox(const std::string& caption) const {
        for (const auto& shown : dialogs_.shown()) {
            if (shown.caption == caption) return &shown;
        }
        return nullptr;
    }

    // The countdown, the clocks and the other window timers tick only when
    // a test fires them: what a test sets stays as set, however slowly the
    // machine runs it.
    HeldWindowTimers held_timers_;
    store::testing::ScratchFolder dir_;
    TempFolderIs temp_;
    store::ScriptedDialogs dialogs_;
    platform::ScopedDialogs installed_;
    OpenedAddresses opened_;
    std::string instance_name_ = UniqueInstanceName();
    std::vector<int> exit_codes_;
    std::unique_ptr<ExamProgram> program_;
};

}  // namespace examdesk::testing
