#pragma once
// Long SQLite work on the window thread (a search or the statistics over the
// whole bank, a copy into another bank, VACUUM) can spend seconds inside
// one step. While a BankWorkPump lives, SQLite's progress handler calls
// `pump` from inside those steps, at most once per interval, so the windows
// repaint and a progress bar moves.
//
// The pump runs inside a statement of the bank's connection, which SQLite
// does not allow to be used meanwhile. So while `pump` runs, the bank takes
// no other call: Open, Close, Prepare, Begin, Commit and the copies fail as
// kBusy instead of touching the connection. The pump itself must not start
// other work on the bank (the windows drop the user's clicks and keys while
// they pump, see ui/long_work.h), and a pump that reaches the progress
// handler again does nothing.
//
// Pumps nest: an inner one takes over and gives the handler back when it
// ends. Bound to the connection open when it was made; a bank opened anew
// meanwhile is not pumped.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "core/question_bank.h"

namespace qbforge {

class BankWorkPump {
public:
    using Clock = std::chrono::steady_clock;
    // A window left still for longer than a tenth of a second looks hung
    // to some; half a second is the most. The handler runs every few
    // thousand SQLite instructions, a few microseconds apart.
    static constexpr std::chrono::milliseconds kInterval{50};

    BankWorkPump(QuestionBank& bank, std::function<void()> pump,
                 std::chrono::milliseconds interval = kInterval);
    ~BankWorkPump();
    BankWorkPump(const BankWorkPump&) = delete;
    BankWorkPump& operator=(const BankWorkPump&) = delete;

private:
    static int OnProgress(void* self);
    void Install();

    QuestionBank& bank_;
    std::function<void()> pump_;
    Clock::duration interval_;
    sqlite3* db_;
    uint64_t connection_;
    BankWorkPump* outer_;
    Clock::time_point last_;
    bool pumping_ = false;
};

}  // namespace qbforge
