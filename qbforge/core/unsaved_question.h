#pragma once
// The question asked before the question in the editor, changed and not
// saved, is let go: another row chosen in the list, another bank opened or
// created, the program closed.

#include "store/dialogs.h"

namespace qbforge {

// "你刚才修改了文章内容却没有保存，真的离开吗？" (Yes/No, No the default): true when
// the user answers Yes and the changes may go.
bool AskToLeaveUnsavedQuestion(store::Dialogs& dialogs);

}  // namespace qbforge
