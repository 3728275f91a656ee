/*
 * Asks for the student's name, then, only when connected, tags the server user name with it and
 * builds the score report. Last, it appends the score line to the results log, looping on a retry
 * box until the line is written or given up.
 */
#include "core/submission_record.h"

#include "core/server_messages.h"
#include "store/gbk.h"
#include "store/timestamp.h"

namespace examdesk {

SubmissionRecord RecordSubmission(ExamSession& session, store::Dialogs& dialogs,
                                  const std::string& program_folder,
                                  const ResultsLogOptions& log_options) {
    SubmissionRecord record;
    // Taken before the name box, so the server's report carries the moment of submission rather
    // than the moment the name was typed.
    const std::string report_time = store::MakeTimestampText(true);
    const std::optional<std::string> typed = dialogs.Input(
        "请输入你的姓名：", "输入姓名：", store::GbkToUtf8(session.server_user_name));
    record.typed_name = typed ? store::Utf8ToGbk(*typed) : std::string();
    if (session.connected) {
        session.server_user_name += "(" + record.typed_name + ")";
        const ScoreLine line = MakeScoreLine(session, report_time, record.typed_name);
        record.score_report = BuildScoreReport(
            {line.time, session.login_number, session.server_user_name, line.objective_total,
             line.type_scores});
    }
    // A second time, taken after the box, for the log line; the same line is tried again on each
    // retry.
    const ScoreLine line = MakeScoreLine(session, store::MakeTimestampText(true), record.typed_name);
    for (;;) {
        record.log = AppendToResultsLog(program_folder, line, log_options);
        if (record.log.written || record.log.wait_ended) break;
        const int answer = dialogs.Message(
            record.log.message + "按“重试”再记一次，按“取消”不再记录这次成绩。", "成绩没有记录！",
            store::box::kRetryCancel + store::box::kIconWarning);
        // Any answer other than 重试 gives the line up.
        if (answer != store::answer::kRetry) break;
    }
    return record;
}

}  // namespace examdesk
