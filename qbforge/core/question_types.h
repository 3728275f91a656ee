#pragma once
// Question type codes and their names. Codes 4 and 6 are not used; every
// per-type loop runs over kQuestionTypes in this order.

#include <array>
#include <cstdint>
#include <string>

namespace qbforge {

inline constexpr int kSingleChoice = 1;
inline constexpr int kMultipleChoice = 2;
inline constexpr int kTrueFalse = 3;
inline constexpr int kFillIn = 5;
inline constexpr int kSubjective = 7;

inline constexpr std::array<int, 5> kQuestionTypes = {kSingleChoice, kMultipleChoice, kTrueFalse,
                                                      kFillIn, kSubjective};

// TypeNameTable: the GBK name of a type code ("单选题" ...), empty for any
// code outside the table (4, 6 and everything not 1 to 7).
const std::string& TypeName(int64_t code);

// The code of the type whose name is `gbk_name`, 0 when none is.
int TypeCodeOfName(const std::string& gbk_name);

}  // namespace qbforge
