#pragma once
// The five question types of a paper and the order in which every per-type
// loop of the client visits them. Types 4 and 6 do not exist.

#include <array>
#include <cstdint>

namespace examdesk {

inline constexpr int kTypeSlotCount = 5;
inline constexpr std::array<int32_t, kTypeSlotCount> kQuestionTypes = {1, 2, 3, 5, 7};

inline constexpr int32_t kSingleChoice = 1;
inline constexpr int32_t kMultipleChoice = 2;
inline constexpr int32_t kTrueFalse = 3;
inline constexpr int32_t kFillIn = 5;
inline constexpr int32_t kSubjective = 7;

// Slot 0..4 of a type code, or -1 for a code that is no question type.
constexpr int TypeSlotOf(int32_t type) {
    for (int slot = 0; slot < kTypeSlotCount; ++slot) {
        if (kQuestionTypes[slot] == type) return slot;
    }
    return -1;
}

constexpr bool IsObjectiveType(int32_t type) { return type != kSubjective; }

}  // namespace examdesk
