#pragma once
// What follows the scoring of a submitted paper: the student's name asked
// for, the score reported to the exam server in network mode and the line
// added to the results log. The exam is never lost over the log: a log that
// cannot be written is reported in `log.message` for the window to show.

#include <functional>
#include <string>

#include "core/exam_session.h"
#include "core/results_log.h"
#include "store/dialogs.h"

namespace examdesk {

// Sends the score report (the server connection composes and frames it)
// from the line's time, typed name and scores.
using ScoreReporter = std::function<void(const ScoreLine& line)>;

struct SubmissionRecord {
    std::string typed_name;  // GBK; empty when the box was cancelled
    bool reported = false;   // the reporter was called
    ResultsLogWrite log;
};

// Asks "请输入你的姓名：" (initial text: the server's user name); when
// connected, appends "(" + typed name + ")" to the server user name and calls
// `report` with the time taken before the box; then writes the results-log
// line with the time after it. Times come from the installed clock.
SubmissionRecord RecordSubmission(ExamSession& session, store::Dialogs& dialogs,
                                  const std::string& program_folder,
                                  const ScoreReporter& report = {});

}  // namespace examdesk
