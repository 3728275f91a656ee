#pragma once
// What follows the scoring of a submitted paper: the student's name asked
// for, the score report for the exam server in network mode and the line
// added to the results log. The exam is never lost over the log, nor the
// line over a log that is busy or closed for a while: a line that cannot be
// written is kept while a box ("成绩没有记录！") offers to try again, until it
// is written or the student gives it up.

#include <optional>
#include <string>

#include "core/exam_session.h"
#include "core/results_log.h"
#include "store/dialogs.h"

namespace examdesk {

struct SubmissionRecord {
    std::string typed_name;                   // GBK; empty when the box was cancelled
    std::optional<std::string> score_report;  // the message to send, when connected
    ResultsLogWrite log;
};

// Asks "请输入你的姓名：" (initial text: the server's user name); when
// connected, appends "(" + typed name + ")" to the server user name and
// composes the score report with the time taken before the box; then writes
// the results-log line with the time after it, trying again with the same
// line while the student answers 重试. Times come from the installed clock.
SubmissionRecord RecordSubmission(ExamSession& session, store::Dialogs& dialogs,
                                  const std::string& program_folder,
                                  const ResultsLogOptions& log_options = {});

}  // namespace examdesk
