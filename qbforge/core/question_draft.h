#pragma once
// The question in the editor as its boxes hold it, and the checks and
// defaults applied before it is saved.

#include <string>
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
// "选项个数、标题或分值为空！系统用默认值。" says so, and an empty key (for multiple
// choice: one without an option letter) stops the save after "请准备答案！"
// (false). `current_type` becomes the checked type, or
// stays when none is checked.
bool CheckAndDefault(QuestionDraft& draft, int& current_type, store::Dialogs& dialogs);

}  // namespace qbforge
