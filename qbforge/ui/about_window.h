#pragma once
// 窗口_关于: the about box, 359 x 310, closed with 按钮1 ("关闭").

#include <QDialog>

namespace qbforge {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
};

}  // namespace qbforge
