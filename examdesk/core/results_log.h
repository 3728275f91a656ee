#pragma once
// The results log `成绩.csv` in the program folder, GBK, newest line first:
//
//   offset 0   49 bytes  header "时间,姓名,总分,单选题,复选题,判断题,填空题,主观题"
//   offset 49  CR
//   offset 50  the result lines, each followed by CR LF
//   after them LF CR LF  (the rest of the header's two line ends)
//
// Every line is inserted at offset 50, between the header's CR and LF, so the
// newest line always starts there. A file of fewer than 49 bytes first gets
// the header and two CR LF in front of what it holds.

#include <array>
#include <string>

#include "core/exam_session.h"

namespace examdesk {

inline constexpr const char* kResultsLogName = "成绩.csv";
inline constexpr size_t kResultsLogHeaderSize = 49;
inline constexpr size_t kResultsLogInsertOffset = 50;

// The 49 GBK bytes of the header.
const std::string& ResultsLogHeader();

// One submitted paper's result fields.
struct ScoreLine {
    std::string time;  // MakeTimestampText with the underscore
    std::string name;  // typed at submission, GBK
    float objective_total = 0;
    std::array<float, kTypeSlotCount> type_scores{};  // types 1, 2, 3, 5, 7
};

// The line's fields from the session's scores. The subjective score is
// always 0 at this point: subjective questions are scored later.
ScoreLine MakeScoreLine(const ExamSession& session, std::string time, std::string name);

// "time,name,total,s1,s2,s3,s5,s7" with the scores as "%.6g"; a "," in the
// name is written as "，" and a CR or LF as a space, as the score report
// sends them.
std::string ResultsLogLine(const ScoreLine& line);

// The log's bytes after inserting `line` (without its CR LF) into `existing`.
std::string InsertResultsLogLine(std::string existing, const std::string& line);

struct ResultsLogWrite {
    bool written = false;
    std::string path;
    std::string message;  // when not written: why, for the student (UTF-8)
};

// Adds the line to program_folder/成绩.csv, creating the file when missing.
// The file is written in place (opened for reading and writing, never
// truncated or replaced), so that it keeps its owner and mode and a log the
// student may write in a folder the student may not write still takes the
// line. The bytes the file grows by are written first, so a full disk leaves
// the old log as it was. A log that cannot be read or written is skipped:
// the exam goes on and the message tells the student why.
ResultsLogWrite AppendToResultsLog(const std::string& program_folder, const ScoreLine& line);

}  // namespace examdesk
