#pragma once
// The time as the programs see it: the local date and time (question numbers,
// results log, pages) and a millisecond tick count (temporary names, lock
// retries, random seeds). One clock is installed for the whole process; tests
// install a FakeClock so that time-dependent results are fixed.

#include <cstdint>

namespace store {

struct LocalDateTime {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59

    bool operator==(const LocalDateTime&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() const = 0;
    // Milliseconds of a monotonic clock; only differences mean anything.
    virtual uint64_t TickCountMs() const = 0;
};

class SystemClock : public Clock {
public:
    LocalDateTime Now() const override;
    uint64_t TickCountMs() const override;
};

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

// The process's clock: the system clock unless one was installed.
const Clock& CurrentClock();

// Installs `clock` for the whole process (nullptr: the system clock again).
// The caller keeps it alive while installed.
void InstallClock(const Clock* clock);

// Installs a clock for one scope and restores the previous one after it.
class ScopedClock {
public:
    explicit ScopedClock(const Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* previous_;
};

}  // namespace store
