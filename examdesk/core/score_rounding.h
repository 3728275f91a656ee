#pragma once
// Scores are single precision and every comparison between them allows
// kScoreTolerance. Rounding to halves or quarters rounds halves away from
// zero: 12.25 -> 12.5, 7.75 -> 8, 2.2 -> 2.

#include <cmath>

namespace examdesk {

inline constexpr double kScoreTolerance = 1e-7;

inline float RoundToHalves(float x) { return std::round(x * 2.0f) / 2.0f; }
inline float RoundToQuarters(float x) { return std::round(x * 4.0f) / 4.0f; }

}  // namespace examdesk
