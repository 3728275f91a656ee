/*
 * Builds the menu's twelve actions in ListMenuItem order from a text table indexed by the same
 * number. Each action is kept in items_ for Item(), and choosing one emits Chosen with its enum
 * value.
 */
#include "ui/list_menu.h"

namespace qbforge {

ListMenu::ListMenu(QWidget* parent) : QMenu(parent) {
    setObjectName("menu_list");
    static const char* const kTexts[kListMenuItemCount] = {
        "全部打勾",
        "全部取消打勾",
        "反选",
        "删除打勾的行（不删除题库内容）",
        "删除打勾的行（包括题库及列表）",
        "删除当前行（不删除题库内容）",
        "删除当前行（包括题库及列表）",
        "清除表中重复数据（不含题库）",
        "清除表中重复数据（包含题库及列表）",
        "清除题库中所有重复数据",
        "导入考试库(edb)数据到本题库",
        "导入其它题库（tk）到本题库",
    };
    for (int i = 0; i < kListMenuItemCount; ++i) {
        // The cast relies on kTexts listing the items in the enum's order.
        const auto item = static_cast<ListMenuItem>(i);
        items_[static_cast<size_t>(i)] = addAction(QString::fromUtf8(kTexts[i]), this,
                                                   [this, item] { emit Chosen(item); });
        // Separators after the third, fifth, seventh and tenth items.
        if (i == 2 || i == 4 || i == 6 || i == 9) addSeparator();
    }
}

}  // namespace qbforge
