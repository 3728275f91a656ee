#pragma once
// The export button from start to end: the guard, the choice of the target
// (a bank made from the template, or an exam library created or added to),
// the refusal to export a bank into itself, the exporter of the scope
// inside the bank's transaction, the failure box, and after a successful
// export into an exam library its settings file and the hint box.

#include <string>

#include "core/export_request.h"
#include "core/question_bank.h"
#include "store/dialogs.h"

namespace qbforge {

// The save dialog for the library; an existing file is added to (after a
// box saying so), a new one is created with the question fields and
// `password` (and `*created` set, when given). The path, or "" when
// cancelled or when the library could not be created.
std::string ChooseExamLibraryTarget(store::Dialogs& dialogs, const std::string& program_folder,
                                    const std::string& password, bool* created = nullptr);

enum class ExportOutcome {
    kNeedsBank,  // no bank open: the guard box was shown; offer the open dialog
    kNoTarget,   // the target dialog was cancelled or the file not created
    kRefused,    // no scope selected, a random count into a library that is no
                 // whole number, or the target is the open bank itself
    kFailed,     // "导出失败！" was shown
    kExported,
};

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::kNoTarget;
    std::string target;  // ExportTargetPath
};

// StartExport. `password` is the session's built-in library password. A
// failed export says why when the bank told (a damaged bank, another
// program holding it), and then leaves no target it created behind; a
// target that existed before keeps what was added to it.
ExportResult StartExport(QuestionBank& bank, store::Dialogs& dialogs, const ExportRequest& request,
                         const std::string& program_folder, const std::string& password,
                         ExportProgress& progress);

}  // namespace qbforge
