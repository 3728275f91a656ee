#pragma once
// The statistics of the work window: questions per type, for the random
// export's count boxes and the status line.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/question_bank.h"
#include "store/clock.h"

namespace qbforge {

// TypeCounts: the count of each type in the order 1, 2, 3, 5, 7.
struct TypeCounts {
    std::array<int64_t, 5> counts{};
    int64_t total = 0;
};

// One count query per type; nullopt when the bank cannot be read.
std::optional<TypeCounts> CountQuestionsByType(QuestionBank& bank);

// "【9:5:30'】总记录数：35,单选20条，多选10条,判断0条,填空5条,主观0条" (UTF-8).
std::string StatisticsStatusLine(const TypeCounts& counts, const store::LocalDateTime& when);

// The status line when the counts cannot be read; the count boxes then keep
// what they hold.
inline constexpr const char* kStatisticsFailedText = "统计失败：题库无法读取！";

// The box of the export group's statistics button.
inline constexpr const char* kStatisticsShownText = "统计结果在状态栏中有显示。";
inline constexpr const char* kStatisticsShownCaption = "当前统计结果：";

}  // namespace qbforge
