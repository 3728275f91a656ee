#pragma once
// Building the paper of one exam: opening the library, reading every
// record's type and score, choosing each type's questions, reading their
// fields and content, and writing the paper page. The window shows what
// comes back; nothing here shows a box.

#include <optional>
#include <string>

#include "core/exam_session.h"
#include "core/library_open.h"
#include "core/paper_page.h"
#include "core/question_library.h"
#include "core/sheet_layout.h"
#include "store/random_source.h"

namespace examdesk {

enum class PaperLoadStatus {
    kLoaded,
    kWrongPassword,      // neither the password in use nor the built-in one is accepted
    kCannotOpen,         // the library cannot be opened at all (missing, not a library, ...)
    kLibraryUnreadable,  // opened for the scan, but not again for the fields or content
    kDamaged,            // a field or memo the paper needs cannot be read
    kBeyondSheet,        // a question asks for more options or blanks than the sheet shows
};

struct PaperLoad {
    PaperLoadStatus status = PaperLoadStatus::kLoaded;
    int32_t error_code = 0;  // the engine's code, for every status but kLoaded and kBeyondSheet
    std::optional<QuestionBeyondSheet> question = std::nullopt;  // kBeyondSheet: which question
};

// The box the window shows (captioned kLibraryErrorCaption) for a status
// other than kLoaded before the program ends (UTF-8). A refused password
// keeps its own text; every other failure names the library and gives the
// engine's error text, or the question the sheet cannot show.
std::string PaperLoadMessage(const PaperLoad& load, const std::string& library_path);

// Clears `Submitted`, `SheetBuilt` and the selected questions, opens the
// library with the password in use (falling back to the built-in password,
// which then becomes the password in use), reads the candidates and runs
// the selection of each type in the order 1, 2, 3, 5, 7. A library that
// holds fewer records than it counts is refused before it is opened for
// writing (which would cut the count to what is there), and so is a paper
// with a question the sheet cannot show: kDamaged and kBeyondSheet.
PaperLoad LoadAndSelectQuestions(ExamSession& session, QuestionLibrary& library,
                                 const std::string& built_in_password,
                                 store::RandomSource& random);

// Fills `QuestionHtml` from each selected question's content (and notes
// the attachment files written for each, question_attachments). Embedded
// pictures become temporary files only for a browser engine below major
// version 9; attachments always do. kLibraryUnreadable when the library
// cannot be opened, kDamaged when a content cannot be read.
PaperLoad LoadQuestionContent(ExamSession& session, QuestionLibrary& library,
                              int browser_major_version);

struct PaperBuild {
    PaperLoad load;
    PageFile page;  // written only when the paper was loaded
};

// `BuildPaper` up to the page file: selection, fields, content and page of
// kind 1. The window then shows the page and builds the answer sheet. A
// library that fails at any step gives no page.
PaperBuild BuildPaper(ExamSession& session, QuestionLibrary& library,
                      const std::string& built_in_password, store::RandomSource& random,
                      int browser_major_version, const PageProgress& progress = {});

}  // namespace examdesk
