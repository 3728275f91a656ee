#include "core/question_draft.h"

#include "core/gbk_text.h"
#include "core/text_numbers.h"
#include "store/gbk.h"
#include "store/option_letters.h"

namespace qbforge {

bool CheckAndDefault(QuestionDraft& draft, int& current_type, store::Dialogs& dialogs) {
    const bool needs_key =
        draft.checked_type != kSubjective && draft.checked_type != kTrueFalse;
    const bool bad_value = IntegerValue(draft.value) < 0;
    const bool bad_options = IntegerValue(draft.option_count) < 1;
    const bool no_title = TrimSpaces(draft.title).empty();
    if (bad_value || bad_options || no_title) {
        if (bad_value) draft.value = "2";
        if (bad_options) draft.option_count = "4";
        if (no_title) draft.title = store::gbk("无标题");
        if (needs_key) {
            dialogs.Message("选项个数、标题或分值为空！系统用默认值。", "部分内容没有填写！",
                            store::box::kIconError);
        }
    }
    // A multiple-choice key is kept as its option letters only: one without
    // any is no key.
    const bool no_key = TrimSpaces(draft.key).empty() ||
                        (draft.checked_type == kMultipleChoice &&
                         store::SplitOptionLetters(draft.key).letters.empty());
    if (needs_key && no_key) {
        dialogs.Message("请准备答案！", "答案没有填写！", store::box::kIconError);
        return false;
    }
    if (draft.checked_type != 0) current_type = draft.checked_type;
    return true;
}

}  // namespace qbforge
