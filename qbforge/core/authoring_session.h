#pragma once
// What the authoring program keeps for its whole run and all its windows
// share: the open bank, the built-in library password deciphered at start,
// and the state the work window's operations hand to one another.

#include <cstdint>
#include <string>

#include "core/page_query.h"
#include "core/question_bank.h"
#include "core/question_types.h"

namespace qbforge {

struct AuthoringSession {
    QuestionBank bank;
    // BuiltInPassword: opens and protects every library this program writes.
    std::string built_in_password;
    // Where the file dialogs start.
    std::string program_folder;
    // BrowserMajorVersion: below 9 pictures are shown from temporary files.
    int browser_major_version = 0;

    // CurrentType: the type of the question in the editor.
    int current_type = kSingleChoice;
    // PageOffset: the row offset of the page the list shows.
    int64_t page_offset = 0;
    // The rows of the last search, for paging through them.
    KeptSearch kept_search;
    // The list's sort direction, shared by all columns; it flips before every
    // sort, so the first sort is ascending.
    bool sort_ascending = false;
    // ExportTargetPath: the file the last export went to.
    std::string export_target;
};

}  // namespace qbforge
