/*
 * Maps a control's object name to its fixed tip text; only the open, new-bank and start-export
 * buttons have one, and any other name gets an empty string.
 */
#include "ui/balloon_tips.h"

namespace qbforge {

QString BalloonTipText(const QString& control_name) {
    if (control_name == QString::fromUtf8("按钮_打开老题库")) {
        return QString::fromUtf8("打开一个用于编辑的题库文件，注意它不是考试库（供考生用的）。");
    }
    if (control_name == QString::fromUtf8("按钮_新建题库")) {
        return QString::fromUtf8("新建一个用于编辑的题库文件，注意它不是考试库（供考生用的）。");
    }
    if (control_name == QString::fromUtf8("按钮_开始导出")) {
        return QString::fromUtf8("开始导出，即可以导出题库，又可以导出考试库（供学生使用的）");
    }
    return {};
}

}  // namespace qbforge
