#pragma once
// The time as the programs see it: the local date and time (question numbers,
// results log, pages) and a millisecond tick count (temporary names, lock
// retries, random seeds). One clock is installed for the whole process; tests
// install a fake one (store/fake_clock.h) so that time-dependent results are
// fixed.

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
