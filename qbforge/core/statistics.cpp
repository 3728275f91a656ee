#include "core/statistics.h"

#include <algorithm>
#include <vector>

#include "core/question_types.h"

namespace qbforge {

std::optional<TypeCounts> CountQuestionsByType(QuestionBank& bank) {
    // One pass over the table, a plain grouped count; the list of types is
    // applied to the groups, not to every row, where it costs a sixth of
    // the pass. It compares as "type = t" would, the column's affinity
    // included (a type stored as text or as a fraction is no question type
    // in a bank of ours), and the groups it lets through are exactly the
    // types they equal. The count in the condition, always false, keeps
    // SQLite from moving the list onto the rows.
    std::vector<BankValue> types;
    for (int type : kQuestionTypes) types.emplace_back(int64_t{type});
    auto statement = bank.Prepare(
        "select type, count(*) from t_question group by type"
        " having type in (?, ?, ?, ?, ?) or count(*) < 0",
        types);
    if (!statement) return std::nullopt;
    TypeCounts result;
    while (statement->Step()) {
        const auto type = std::find(kQuestionTypes.begin(), kQuestionTypes.end(), statement->Int(0));
        if (type == kQuestionTypes.end()) continue;
        result.counts[static_cast<size_t>(type - kQuestionTypes.begin())] += statement->Int(1);
    }
    if (statement->Failed()) return std::nullopt;
    for (int64_t count : result.counts) result.total += count;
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
