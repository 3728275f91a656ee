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
#include "store/file_seam.h"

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
    // Not written because the wait for the log was ended (the program is
    // closing): nothing to offer again.
    bool wait_ended = false;
};

// How the log is written, for a whole class submitting into one folder at
// once, for a program that fails or is killed half way, and for a folder
// where another user may rename, link and swap names at will:
//
// - The log is opened once, without following a link at its name, and that
//   open is checked (a regular file), locked, read and, in place, written
//   (results_log_lock.h). A link of another user at the name is refused
//   before (link_guard.h); one swapped in later is never reached.
// - Writers take turns: each holds an exclusive lock on the log for its whole
//   read-modify-write, waiting for the others up to lock_wait_ms; one that
//   cannot have the lock in time writes nothing and says so.
// - Where the new log can be a file exactly like the old one (this user may
//   give it the old one's owner, group, permission bits and access list:
//   results_log_access.h), the new log is written to a new file beside the
//   old one and swapped with it in one step: whatever moment the program
//   stops at, the name holds the old log or the new one, whole. What the
//   swap took from the name must be the locked log, else both go back and
//   nothing is written. A stop before the end may leave
//   "成绩.csv.<pid>.<n>.new" beside the log; the next writer of the same user
//   removes it (results_log_leftovers.h).
// - Otherwise (another user's log, a sticky or closed folder, a log with
//   other names, a file system that cannot swap names, no room or quota for
//   a whole copy) the log is written in place: the bytes it grows by first,
//   then what moved back. A failure of either write is undone before this
//   returns (cut back, old bytes put back), so a failed write leaves the old
//   log; a program killed between the two writes, though, can leave a mixed
//   log there.
// - A log this program makes where others may write the folder is opened to
//   them (results_log_access.h).
//
// A log that cannot be read or written is skipped: the exam goes on and the
// message tells the student why.
inline constexpr int kResultsLogLockWaitMs = 15000;

// How a writer spends the time while another holds the log: the programs
// keep the window alive and show the busy pointer.
class ResultsLogWait {
public:
    virtual ~ResultsLogWait() = default;
    // Waits `ms` milliseconds; false ends the wait at once (the program is
    // closing).
    virtual bool Pause(int ms) = 0;
    // The wait is over, the turn had or not; before anything is shown.
    virtual void Over() = 0;
};

struct ResultsLogOptions {
    // The file operations, for tests that make them fail; the process's own
    // when null.
    store::FileSystem* file_system = nullptr;
    int lock_wait_ms = kResultsLogLockWaitMs;
    // A plain sleep when null.
    ResultsLogWait* wait = nullptr;
};

ResultsLogWrite AppendToResultsLog(const std::string& program_folder, const ScoreLine& line,
                                   const ResultsLogOptions& options = {});

}  // namespace examdesk
