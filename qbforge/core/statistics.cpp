#include "core/statistics.h"

#include "core/question_types.h"

namespace qbforge {

std::optional<TypeCounts> CountQuestionsByType(QuestionBank& bank) {
    TypeCounts result;
    for (size_t i = 0; i < kQuestionTypes.size(); ++i) {
        auto statement = bank.Prepare("select count(*) as a1 from t_question where type = ?",
                                      {int64_t{kQuestionTypes[i]}});
        if (!statement || !statement->Step()) return std::nullopt;
        result.counts[i] = statement->Int(0);
        result.total += result.counts[i];
    }
    return result;
}

std::string StatisticsStatusLine(const TypeCounts& counts, const store::LocalDateTime& when) {
    auto n = [](int64_t v) { return std::to_string(v); };
    return "【" + n(when.hour) + ":" + n(when.minute) + ":" + n(when.second) + "'】总记录数：" +
           n(counts.total) + ",单选" + n(counts.counts[0]) + "条，多选" + n(counts.counts[1]) +
           "条,判断" + n(counts.counts[2]) + "条,填空" + n(counts.counts[3]) + "条,主观" +
           n(counts.counts[4]) + "条";
}

}  // namespace qbforge
