/*
 * Keeps the windows alive during long SQLite work by hanging a progress handler on the bank's open
 * connection for the lifetime of this object. The constructor records that connection and the pump
 * it replaces. If the connection is still the open one, the destructor hands the handler back to
 * that pump or removes it.
 */
#include "core/bank_work_pump.h"

#include <utility>

namespace qbforge {
namespace {

// SQLite virtual-machine instructions between two looks at the clock.
constexpr int kInstructionsPerLook = 1000;

}  // namespace

BankWorkPump::BankWorkPump(QuestionBank& bank, std::function<void()> pump,
                           std::chrono::milliseconds interval)
    : bank_(bank),
      pump_(std::move(pump)),
      interval_(interval),
      db_(bank.db_),
      connection_(bank.connection_),
      outer_(bank.work_pump_),
      last_(Clock::now()) {
    bank_.work_pump_ = this;
    Install();
}

BankWorkPump::~BankWorkPump() {
    bank_.work_pump_ = outer_;
    // The connection it was made on may be gone (and another open).
    if (db_ == nullptr || bank_.db_ != db_ || bank_.connection_ != connection_) return;
    if (outer_ != nullptr && outer_->db_ == db_) {
        outer_->Install();
    } else {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
}

void BankWorkPump::Install() {
    if (db_ != nullptr) sqlite3_progress_handler(db_, kInstructionsPerLook, OnProgress, this);
}

int BankWorkPump::OnProgress(void* self) {
    auto* pump = static_cast<BankWorkPump*>(self);
    if (pump->pumping_ || !pump->pump_) return 0;
    const Clock::time_point now = Clock::now();
    if (now - pump->last_ < pump->interval_) return 0;
    pump->pumping_ = true;
    pump->bank_.pumping_ = true;
    pump->pump_();
    pump->bank_.pumping_ = false;
    pump->pumping_ = false;
    // The clock is read again after the pump, so time spent pumping does not count toward the next
    // interval.
    pump->last_ = Clock::now();
    // Returning 0 never interrupts the running statement.
    return 0;
}

}  // namespace qbforge
