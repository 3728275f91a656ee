/*
 * Builds the about box as a fixed-size dialog with a centred, word-wrapped description and a 关闭
 * button that accepts the dialog and so closes it.
 */
#include "ui/about_window.h"

#include "ui/design_controls.h"
#include "ui/program_texts.h"

namespace qbforge {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(U8("窗口_关于"));
    // The 359 x 310 design size passes through ClientSizeOfDesign; the window tests expect 353 x
    // 278.
    setFixedSize(ClientSizeOfDesign(359, 310));
    setWindowTitle(U8(kAboutTitle));
    QLabel* text = MakeLabel(
        this, "标签_说明",
        "试题库编辑器\n\n"
        "在题库中编写、查找和整理试题，\n"
        "把试题导出为考试库，供考生端考试使用；\n"
        "导出的考试库还可以加上自己的密码。\n\n"
        "版本 1.0",
        {20, 20, 313, 200});
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setWordWrap(true);
    QPushButton* close = MakeButton(this, "按钮1", "关闭", {136, 236, 80, 28});
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace qbforge
