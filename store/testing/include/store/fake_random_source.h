#pragma once
// A random source for tests: answers from a script and records what was asked.

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "store/random_source.h"

namespace store {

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

}  // namespace store
