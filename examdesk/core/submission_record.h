#pragma once
// What follows the scoring of a submitted paper: the student's name asked
// for, the score report for the exam server in network mode and the line
// added to the results log. The exam is never lost over the log: a log that
// cannot be written is reported in `log.message` for the window to show.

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
// the results-log line with the time after it. Times come from the
// installed clock.
SubmissionRecord RecordSubmission(ExamSession& session, store::Dialogs& dialogs,
                                  const std::string& program_folder);

}  // namespace examdesk
