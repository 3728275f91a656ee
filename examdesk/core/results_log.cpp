#include "core/results_log.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "core/full_width_commas.h"
#include "core/scoring.h"
#include "core/to_text.h"
#include "store/gbk.h"
#include "store/whole_file.h"

namespace examdesk {

const std::string& ResultsLogHeader() {
    static const std::string header =
        store::gbk("时间,姓名,总分,单选题,复选题,判断题,填空题,主观题");
    return header;
}

ScoreLine MakeScoreLine(const ExamSession& session, std::string time, std::string name) {
    ScoreLine line;
    line.time = std::move(time);
    line.name = std::move(name);
    line.objective_total = ObjectiveScore(session);
    for (int slot = 0; slot < kTypeSlotCount; ++slot) {
        line.type_scores[slot] = session.types[slot].type_score;
    }
    line.type_scores[kTypeSlotCount - 1] = 0;
    return line;
}

std::string ResultsLogLine(const ScoreLine& line) {
    // A comma in the name would shift every later column of the line.
    std::string text =
        line.time + "," + WithFullWidthCommas(line.name) + "," + ToText(line.objective_total);
    for (float score : line.type_scores) text += "," + ToText(score);
    return text;
}

std::string InsertResultsLogLine(std::string existing, const std::string& line) {
    if (existing.size() < kResultsLogHeaderSize) {
        existing.insert(0, ResultsLogHeader() + "\r\n\r\n");
    }
    // A file of exactly 49 bytes ends before the insert offset; the line
    // then goes at its end rather than behind a gap of undefined bytes.
    const size_t at = std::min(kResultsLogInsertOffset, existing.size());
    existing.insert(at, line + "\r\n");
    return existing;
}

ResultsLogWrite AppendToResultsLog(const std::string& program_folder, const ScoreLine& line) {
    ResultsLogWrite result;
    result.path = program_folder.empty() || program_folder.back() == '/'
                      ? program_folder + kResultsLogName
                      : program_folder + "/" + kResultsLogName;
    std::string existing;
    struct stat info {};
    if (stat(result.path.c_str(), &info) == 0) {
        std::optional<std::string> bytes =
            S_ISREG(info.st_mode) ? store::ReadWholeFile(result.path) : std::nullopt;
        if (!bytes) {
            result.message = "成绩没有记入【" + result.path + "】：无法读取这个文件。考试不受影响。";
            return result;
        }
        existing = std::move(*bytes);
    }
    const std::string content = InsertResultsLogLine(std::move(existing), ResultsLogLine(line));
    if (!store::ReplaceFileContents(result.path, content)) {
        result.message = "成绩没有记入【" + result.path + "】：无法写入这个文件。考试不受影响。";
        return result;
    }
    result.written = true;
    return result;
}

}  // namespace examdesk
