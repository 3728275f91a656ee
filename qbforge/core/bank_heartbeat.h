#pragma once
// A beat while one long SQLite statement runs on the bank's connection (a
// VACUUM, a sort before the first row): SQLite calls back every few
// thousand steps of its virtual machine, so that a window can repaint and a
// bar move although no row has come yet.
//
// SQLite forbids the callback to use the connection that called it: `beat`
// must not touch the bank (the window holds off the user's clicks and keys
// meanwhile). A beat is never re-entered: a beat that leads to another
// statement of the connection gets no beats of its own from it.

#include <functional>

#include "core/question_bank.h"

namespace qbforge {

class BankHeartbeat {
public:
    // Beats while this lives and the bank stays connected; `beat` may be
    // empty.
    BankHeartbeat(QuestionBank& bank, std::function<void()> beat);
    ~BankHeartbeat();
    BankHeartbeat(const BankHeartbeat&) = delete;
    BankHeartbeat& operator=(const BankHeartbeat&) = delete;

private:
    static int Beat(void* self);

    sqlite3* connection_;
    std::function<void()> beat_;
    bool beating_ = false;
};

}  // namespace qbforge
