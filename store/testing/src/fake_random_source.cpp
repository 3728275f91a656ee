/*
 * Answers each Integer call from queued values and records every range asked; an empty queue gives
 * the lower bound, whichever argument holds it.
 */
#include "store/fake_random_source.h"

#include <algorithm>

namespace store {

int FakeRandomSource::Integer(int lo, int hi) {
    ranges_.emplace_back(lo, hi);
    const auto [low, high] = std::minmax(lo, hi);
    if (values_.empty()) return low;
    int64_t value = values_.front();
    values_.pop_front();
    if (value >= low && value <= high) return static_cast<int>(value);
    // An out-of-range value wraps into the range: in 1..6, 9 gives offset 2 and returns 3, while
    // -1 gives offset -2, raised to 4, and returns 5.
    const int64_t width = int64_t{high} - low + 1;
    int64_t offset = (value - low) % width;
    if (offset < 0) offset += width;
    return static_cast<int>(low + offset);
}

}  // namespace store
