/*
 * Supplies the time through a replaceable clock. CurrentClock returns the installed clock, or a
 * shared SystemClock while none is installed. ScopedClock installs one for its lifetime and
 * restores the previous one, so nested scopes must end in reverse order.
 */
#include "store/clock.h"

#include <atomic>
#include <ctime>

namespace store {
namespace {

std::atomic<const Clock*> installed{nullptr};

const Clock& System() {
    static const SystemClock clock;
    return clock;
}

}  // namespace

LocalDateTime SystemClock::Now() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

uint64_t SystemClock::TickCountMs() const {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: 5 s and 250,000,000 ns give 5250 ms.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

const Clock& CurrentClock() {
    const Clock* clock = installed.load();
    return clock ? *clock : System();
}

void InstallClock(const Clock* clock) { installed.store(clock); }

ScopedClock::ScopedClock(const Clock& clock) : previous_(installed.exchange(&clock)) {}

ScopedClock::~ScopedClock() { installed.store(previous_); }

}  // namespace store
