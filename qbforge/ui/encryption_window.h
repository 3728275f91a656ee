#pragma once
// 窗口_加密考试库 (465 x 288): gives an exam library a password of its own.
// The library is typed, chosen with 浏览 or dropped onto the window; 加密
// makes the "(new)" copy and shows its password, enciphered, in 编辑框_pw.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "platform/drop_target.h"

namespace qbforge {

class EncryptionWindow : public QDialog {
    Q_OBJECT
public:
    EncryptionWindow(std::string built_in_password, std::string program_folder,
                     QWidget* parent = nullptr);

    // BrowseExamLibrary, TakeDroppedLibrary, EncryptExamLibrary.
    void BrowseExamLibrary();
    void TakeDroppedLibrary(const QString& dropped_paths);
    void EncryptExamLibrary();

    QLineEdit* file_name;
    QPushButton* browse;
    QPushButton* ok;
    QPushButton* quit;
    QLineEdit* password;

private:
    std::string built_in_password_;
    std::string program_folder_;
    platform::DropTarget* drop_target_;
};

}  // namespace qbforge
