#pragma once
// The question in the editor as the bank holds it, next to what the editor's
// boxes showed for it. Rewriting the row writes only what the teacher
// changed: a box left as it was shown keeps its column's stored bytes,
// however the box shows them (a title on one line, a score as a number, a
// key with "*" between its blanks, the content as the browser writes its
// markup). A question made elsewhere and saved unedited therefore stays
// byte for byte what it was, and byte-level duplicate removal still finds
// it in other banks.

#include <string>
#include <vector>

#include "core/bank_value.h"
#include "core/question_draft.h"
#include "core/question_loading.h"

namespace qbforge {

struct QuestionAsLoaded {
    // The row's values as stored now (after a save: as written).
    LoadedQuestion stored;
    // The boxes as the load (or the last save) filled them.
    QuestionDraft shown;
    // CurrentType the question was shown with.
    int type = 0;
    // Set by the editor before each save: whether the content differs from
    // what was shown (or saved) then.
    bool content_edited = true;
};

// The columns a save writes, by what differs from `as_loaded` (everything
// when there is no question as loaded).
struct EditedColumns {
    bool type = true;
    bool key = true;  // key and keycount
    bool title = true;
    bool value = true;
    bool content = true;
    bool analysis = true;

    bool any() const { return type || key || title || value || content || analysis; }
};

// `draft` and `type` are the boxes and CurrentType after the checks and
// defaults: a box the checks changed counts as changed.
EditedColumns ColumnsEdited(const QuestionAsLoaded* as_loaded, const QuestionDraft& draft,
                            int type);

}  // namespace qbforge
