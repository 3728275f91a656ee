#pragma once
// Random numbers for paper generation, question numbers and generated
// passwords. One source is installed for the whole process; tests install a
// FakeRandomSource that answers from a script and records what was asked.

#include <cstdint>
#include <deque>
#include <random>
#include <utility>
#include <vector>

namespace store {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(uint64_t seed) = 0;
    // Uniform in the closed range [lo, hi]; the bounds may come in either order.
    virtual int Integer(int lo, int hi) = 0;

    // Seeds from the installed clock's tick count, as the programs do before
    // drawing.
    void SeedFromClock();
};

class SystemRandomSource : public RandomSource {
public:
    SystemRandomSource();
    void Seed(uint64_t seed) override;
    int Integer(int lo, int hi) override;

private:
    std::mt19937_64 engine_;
};

// Answers Integer from a queue of scripted values. A scripted value outside
// the asked range is brought into it (lo + distance mod width), so a script
// can never produce an impossible answer; an empty queue answers lo. Seeds
// are recorded and otherwise ignored.
class FakeRandomSource : public RandomSource {
public:
    FakeRandomSource() = default;
    explicit FakeRandomSource(std::vector<int> values) : values_(values.begin(), values.end()) {}

    void Queue(int value) { values_.push_back(value); }
    void Seed(uint64_t seed) override { seeds_.push_back(seed); }
    int Integer(int lo, int hi) override;

    const std::vector<std::pair<int, int>>& ranges_asked() const { return ranges_; }
    const std::vector<uint64_t>& seeds() const { return seeds_; }

private:
    std::deque<int> values_;
    std::vector<std::pair<int, int>> ranges_;
    std::vector<uint64_t> seeds_;
};

// The process's source: a SystemRandomSource unless one was installed. Not
// synchronised: the programs draw on their window thread.
RandomSource& CurrentRandomSource();

// Installs `source` for the whole process (nullptr: the system source again).
// The caller keeps it alive while installed.
void InstallRandomSource(RandomSource* source);

class ScopedRandomSource {
public:
    explicit ScopedRandomSource(RandomSource& source);
    ~ScopedRandomSource();
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

private:
    RandomSource* previous_;
};

}  // namespace store
