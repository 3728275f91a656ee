#include "core/unsaved_question.h"

namespace qbforge {

bool AskToLeaveUnsavedQuestion(store::Dialogs& dialogs) {
    // Enter answers No: a key pressed by habit throws no typed work away.
    return dialogs.Message("你刚才修改了文章内容却没有保存，真的离开吗？", "没有保存，是否离开？",
                           store::box::kYesNo + store::box::kIconQuestion +
                               store::box::kDefaultButton2) == store::answer::kYes;
}

}  // namespace qbforge
