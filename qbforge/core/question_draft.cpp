/*
 * Checks a draft before it is saved. It writes defaults for a negative score, an option count
 * below 1 or a blank title. It then stops the save with a box when a needed key is empty, or when
 * a choice key names no option letter, as WhyNoOptionLetter reports.
 */
#include "core/question_draft.h"

#include "core/gbk_text.h"
#include "core/text_numbers.h"
#include "store/gbk.h"
#include "store/option_letters.h"

namespace qbforge {

std::optional<std::string> WhyNoOptionLetter(int type, std::string_view key) {
    const std::string shown = "“" + store::GbkWithReferencesToUtf8(key) + "”";
    if (type == kMultipleChoice && store::SplitOptionLetters(key).letters.empty()) {
        return "多选题的答案要写出正确选项的字母，例如 AC（全角字母也可以）。\n答案" + shown +
               "里没有选项字母，考生无论怎样选都得不到分。请改好答案再保存。";
    }
    if (type == kSingleChoice && !key.empty() &&
        store::OptionLetterOf(key.substr(0, GbkCharLength(key, 0))) == '\0') {
        return "单选题的答案是正确选项的字母，例如 B（全角字母也可以），写在答案的最前面。\n答案" +
               shown + "不是以选项字母开头，考生无论怎样选都得不到分。请改好答案再保存。";
    }
    return std::nullopt;
}

bool CheckAndDefault(QuestionDraft& draft, int& current_type, store::Dialogs& dialogs) {
    // Only subjective and true/false questions go without a key; a checked_type of 0 counts as
    // needing one.
    const bool needs_key =
        draft.checked_type != kSubjective && draft.checked_type != kTrueFalse;
    const bool bad_value = IntegerValue(draft.value) < 0;
    const bool bad_options = IntegerValue(draft.option_count) < 1;
    const bool no_title = TrimSpaces(draft.title).empty();
    if (bad_value || bad_options || no_title) {
        if (bad_value) draft.value = "2";
        if (bad_options) draft.option_count = "4";
        if (no_title) draft.title = store::gbk("无标题");
        // The defaults are written for every type, but only types that need a key are told.
        if (needs_key) {
            dialogs.Message("选项个数、标题或分值为空！系统用默认值。", "部分内容没有填写！",
                            store::box::kIconError);
        }
    }
    if (needs_key && TrimSpaces(draft.key).empty()) {
        dialogs.Message("请准备答案！", "答案没有填写！", store::box::kIconError);
        return false;
    }
    // The letter check uses the checked type, or CurrentType when no radio is checked, on the key
    // as it would be stored.
    const int type = draft.checked_type != 0 ? draft.checked_type : current_type;
    const std::string stored_key = draft.trim_key ? TrimSpaces(draft.key) : draft.key;
    if (const std::optional<std::string> why = WhyNoOptionLetter(type, stored_key)) {
        dialogs.Message(*why, kNoOptionLetterCaption, store::box::kIconError);
        return false;
    }
    // Reached only when every check passed, so a refused save leaves current_type as it was.
    if (draft.checked_type != 0) current_type = draft.checked_type;
    return true;
}

}  // namespace qbforge
