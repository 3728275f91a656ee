#pragma once
// After a submission the questions answered wrongly are copied from the
// current library into a wrong-question library (`做错的题.edb` in the
// program folder, created when missing, or a library named by the student),
// which the student can open later like any other library. When the current
// library is itself such a library, the student may instead remove the
// questions answered correctly from it. Every database is closed again on
// every path.

#include <functional>
#include <string>

#include "core/exam_session.h"
#include "store/dialogs.h"
#include "store/typed_value.h"

namespace examdesk {

inline constexpr const char* kWrongQuestionLibraryName = "做错的题.edb";
inline constexpr const char* kWrongQuestionMarker = "做错的题";

enum ExportWrongResult : int {
    kExportNothing = 0,  // nothing done, cancelled or failed: the button stays as it was
    kExportDone = 1,     // wrong questions appended
    kExportDeleted = 2,  // correct questions deleted from the current library
};

// Computed in double from the single-precision scores; a question scored
// within 0.001 below its value is neither wrong nor right.
bool IsAnsweredWrongly(const PaperQuestion& question);
bool IsAnsweredRightly(const PaperQuestion& question);

// The record condition: the `number` field of the record under test equals
// `number` byte for byte.
store::RecordCondition MatchQuestionNumber(const std::string& number);

// Told true when the copying starts, after the student has answered every
// box, and false when it ends, before the closing box: in between the window
// shows the busy pointer, having first repainted what earlier boxes covered.
using BusyChanged = std::function<void(bool busy)>;

// `built_in_password` opens and protects the target library; the current
// library opens with the session's password in use. The library is read
// once for all wrong questions; the target receives, question by question in
// paper order, every record of the question's number in library order.
int ExportWrongQuestions(const ExamSession& session, store::Dialogs& dialogs,
                         const std::string& program_folder, const std::string& built_in_password,
                         const BusyChanged& busy_changed = {});

// Deletes the correctly answered questions from the current library and
// packs it; true when the deletion ran to its end.
bool DeleteCorrectQuestions(const ExamSession& session, store::Dialogs& dialogs);

}  // namespace examdesk
