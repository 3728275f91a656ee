#include "core/bank_heartbeat.h"

#include <utility>

namespace qbforge {
namespace {

// Steps of SQLite's virtual machine between two beats: a few thousand run in
// well under a millisecond, and the beat itself looks at the clock before it
// does anything costly.
constexpr int kStepsBetweenBeats = 4000;

}  // namespace

BankHeartbeat::BankHeartbeat(QuestionBank& bank, std::function<void()> beat)
    : connection_(bank.Connection()), beat_(std::move(beat)) {
    if (connection_ != nullptr && beat_) {
        sqlite3_progress_handler(connection_, kStepsBetweenBeats, &BankHeartbeat::Beat, this);
    }
}

BankHeartbeat::~BankHeartbeat() {
    if (connection_ != nullptr && beat_) sqlite3_progress_handler(connection_, 0, nullptr, nullptr);
}

int BankHeartbeat::Beat(void* self) {
    auto* heartbeat = static_cast<BankHeartbeat*>(self);
    if (!heartbeat->beating_) {
        heartbeat->beating_ = true;
        heartbeat->beat_();
        heartbeat->beating_ = false;
    }
    return 0;  // never interrupts the statement
}

}  // namespace qbforge
