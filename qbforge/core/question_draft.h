#pragma once
// The question in the editor as its boxes hold it, and the checks and
// defaults applied before it is saved.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/question_types.h"
#include "core/unstorable_characters.h"
#include "store/dialogs.h"

namespace qbforge {

struct QuestionDraft {
    // Code of the first checked type radio (1, 2, 3, 5, 7), 0 when none is.
    int checked_type = kSingleChoice;
    std::string title;               // GBK, 编辑框_title
    std::string option_count = "4";  // 编辑框_可供选项
    std::string key;                 // GBK, 编辑框_key
    std::string value = "2";         // 编辑框_value
    std::string analysis;            // GBK, 编辑框_试题分析
    bool trim_key = true;            // 选择框_删除答案首尾空
    bool yes_checked = true;         // 单选框_yes
    // The boxes' characters that the GBK texts above could not hold (they
    // hold "?" in their place); the user is asked before they are saved so.
    std::vector<UnstorableField> unstorable;
};

// Checks and defaults. A negative score becomes "2", an option count below 1
// "4", an empty title "无标题" (GBK), written back into `draft` for the
// boxes to show; unless the type is true/false or subjective the box
// "选项个数、标题或分值为空！系统用默认值。" says so; an empty key stops the save
// after "请准备答案！" (false), and a choice key that names no option (see
// WhyNoOptionLetter) after a box that says why. `current_type` becomes the
// checked type, or stays when none is checked.
bool CheckAndDefault(QuestionDraft& draft, int& current_type, store::Dialogs& dialogs);

// Why a key (GBK, as it would be stored: trimmed when the trim box is ticked)
// of a question of `type` can never be ticked (UTF-8, the box's text): a
// multiple-choice key without any option letter, or a non-empty
// single-choice key whose first character is none (ASCII and full-width
// letters are). nullopt for every other key and type.
inline constexpr const char* kNoOptionLetterCaption = "答案里没有选项字母！";
std::optional<std::string> WhyNoOptionLetter(int type, std::string_view key);

}  // namespace qbforge
