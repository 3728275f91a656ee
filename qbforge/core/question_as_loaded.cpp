#include "core/question_as_loaded.h"

namespace qbforge {

EditedColumns ColumnsEdited(const QuestionAsLoaded* as_loaded, const QuestionDraft& draft,
                            int type) {
    if (as_loaded == nullptr) return {};
    const QuestionDraft& shown = as_loaded->shown;
    EditedColumns edited;
    edited.type = type != as_loaded->type;
    // The key's meaning and its keycount hang on the type and on the option
    // count as much as on the key box.
    edited.key = edited.type || draft.key != shown.key ||
                 draft.option_count != shown.option_count ||
                 draft.yes_checked != shown.yes_checked;
    edited.title = draft.title != shown.title;
    edited.value = draft.value != shown.value;
    edited.content = as_loaded->content_edited;
    edited.analysis = draft.analysis != shown.analysis;
    return edited;
}

}  // namespace qbforge
