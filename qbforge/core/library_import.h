#pragma once
// Import of an exam library into the open bank: every record becomes a new
// row of t_question (titles cut to at most 120 bytes between characters,
// "无标题" when empty), and a new row of the list.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/page_query.h"
#include "core/question_bank.h"
#include "store/dialogs.h"

namespace qbforge {

enum class ImportOutcome {
    kNeedsBank,  // no bank open: the guard box was shown; offer the open dialog
    kCancelled,
    kRefused,    // the library or the bank's table could not be opened (box shown)
    kImported,   // every record is in the bank
    kIncomplete, // some records could not be read whole or written (box naming
                 // them, with the counts), or the bank refused them all (box
                 // with the cause; no rows)
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::kCancelled;
    // The rows written, in the library's record order; the list inserts each
    // at its top, so the last record ends up first. Unticked.
    std::vector<ListRow> rows;
    // Records the bank did not take.
    int64_t failed = 0;
    // Records that could not be read whole (a damaged library), not
    // imported: each named by its number ("编号…", UTF-8) or its place in the
    // library ("第…条记录").
    std::vector<std::string> unreadable;
};

// Called after each record the import has read, so that the window can be
// repainted while a large library is imported.
using ImportPulse = std::function<void()>;

// ImportExamLibrary: the open dialog, the library opened for reading only
// with `password`, the rows added inside one transaction of the bank.
ImportResult ImportExamLibrary(QuestionBank& bank, store::Dialogs& dialogs,
                               const std::string& program_folder, const std::string& password,
                               const ImportPulse& pulse = {});

// The rows of the library at `path` appended to the bank (no dialogs, no
// guard): what the import does once the file is chosen.
ImportResult ImportExamLibraryFile(QuestionBank& bank, store::Dialogs& dialogs,
                                   const std::string& path, const std::string& password,
                                   const ImportPulse& pulse = {});

}  // namespace qbforge
