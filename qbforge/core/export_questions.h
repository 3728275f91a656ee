#pragma once
// Export of questions from the open bank into another bank (rows copied by
// SQL with the target attached as new_db) or into an exam library (one
// record per question through the exam-library commands). Every failure is
// reported with what was done; nothing that failed is shown as a success.

#include <string>

#include "core/export_request.h"
#include "core/question_bank.h"
#include "store/dialogs.h"

namespace qbforge {

// The random scope into an exam library takes a whole number of questions
// per type: the text of the box that refuses the export, naming the first
// count box that holds none, or "" when every count is a whole number (and
// for every other request).
std::string RandomCountRefusal(const ExportRequest& request);
void ShowRandomCountRefusal(store::Dialogs& dialogs, const std::string& refusal);

// The bank exporters: the rows of the scope copied into the bank at
// `target`, a row at a time with the progress moving, and committed. True
// after the success box; false after a box that says the target could not be
// attached or the copy not committed, or how many copies failed and how many
// rows were copied. False without a box, nothing copied, when the open bank
// cannot be read (LastFault names the cause for the caller's box).
bool ExportToBank(QuestionBank& bank, store::Dialogs& dialogs, const ExportRequest& request,
                  const std::string& target, ExportProgress& progress);

// The exam-library exporters: opens the library at `target` with
// `password`, writes a record per question of the scope and closes it
// again. True after the success box; false when a random count is no whole
// number (RandomCountRefusal's box; the library is not touched), when the
// library does not open (box naming it), when the scope's query fails
// (status "数据库打开错误，请重新打开!"), when a row of the open bank cannot be
// read (no box: LastFault names the cause for the caller's) or when records
// could not be written (box with the counts).
bool ExportToExamLibrary(QuestionBank& bank, store::Dialogs& dialogs,
                         const ExportRequest& request, const std::string& target,
                         const std::string& password, ExportProgress& progress);

}  // namespace qbforge
