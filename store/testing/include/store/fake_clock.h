#pragma once
// A clock for tests: installed with ScopedClock, it makes dates, question
// numbers and tick-count seeds fixed.

#include <cstdint>

#include "store/clock.h"

namespace store {

// A clock that stands still until told otherwise. Not thread-safe to change
// while others read it.
class FakeClock : public Clock {
public:
    explicit FakeClock(LocalDateTime now = {2000, 1, 1, 0, 0, 0}, uint64_t ticks = 0)
        : now_(now), ticks_(ticks) {}
    LocalDateTime Now() const override { return now_; }
    uint64_t TickCountMs() const override { return ticks_; }
    void SetNow(const LocalDateTime& now) { now_ = now; }
    void SetTickCount(uint64_t ticks) { ticks_ = ticks; }
    void AdvanceTicks(uint64_t ms) { ticks_ += ms; }

private:
    LocalDateTime now_;
    uint64_t ticks_;
};

}  // namespace store
