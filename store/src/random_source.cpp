/*
 * Hands out random integers through a replaceable source. CurrentRandomSource gives the installed
 * source, or a process-wide SystemRandomSource when none is installed.
 */
#include "store/random_source.h"

#include <atomic>
#include <utility>

#include "store/clock.h"

namespace store {
namespace {

std::atomic<RandomSource*> installed{nullptr};

RandomSource& System() {
    static SystemRandomSource source;
    return source;
}

// Bounds may come in either order, so Integer(5, 2) draws from 2 to 5 inclusive.
std::pair<int, int> Ordered(int lo, int hi) { return lo <= hi ? std::pair{lo, hi} : std::pair{hi, lo}; }

}  // namespace

void RandomSource::SeedFromClock() { Seed(CurrentClock().TickCountMs()); }

SystemRandomSource::SystemRandomSource() : engine_(std::random_device{}()) {}

void SystemRandomSource::Seed(uint64_t seed) { engine_.seed(seed); }

int SystemRandomSource::Integer(int lo, int hi) {
    auto [low, high] = Ordered(lo, hi);
    return std::uniform_int_distribution<int>(low, high)(engine_);
}

RandomSource& CurrentRandomSource() {
    RandomSource* source = installed.load();
    return source ? *source : System();
}

void InstallRandomSource(RandomSource* source) { installed.store(source); }

// Scopes must end in reverse order of creation, or an outer one restores a source that an inner
// one has already replaced.
ScopedRandomSource::ScopedRandomSource(RandomSource& source)
    : previous_(installed.exchange(&source)) {}

ScopedRandomSource::~ScopedRandomSource() { installed.store(previous_); }

}  // namespace store
