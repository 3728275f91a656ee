/*
 * Builds the dialog that encrypts an exam library and gathers the library's path into file_name
 * from typing, 浏览 or a drop. 加密 hands that path to EncryptExamLibrary together with the installed
 * dialogs and the built-in password given at construction, and a callback writes the resulting
 * password into the read-only box. Paths cross between the boxes' QString text and byte strings
 * through QFile's name encoding.
 */
#include "ui/encryption_window.h"

#include <QFile>
#include <QLabel>

#include "core/library_encryption.h"
#include "platform/installed_dialogs.h"
#include "platform/wait_pumping.h"
#include "ui/design_controls.h"

namespace qbforge {
namespace {

// Paths are file-system bytes; the boxes show them as text.
std::string PathOf(const QString& text) { return QFile::encodeName(text).toStdString(); }
// The inverse of PathOf, so a path chosen or dropped comes back to the box as the same text.
QString TextOf(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

EncryptionWindow::EncryptionWindow(std::string built_in_password, std::string program_folder,
                                   QWidget* parent)
    : QDialog(parent),
      built_in_password_(std::move(built_in_password)),
      program_folder_(std::move(program_folder)) {
    setObjectName(U8("窗口_加密考试库"));
    setWindowTitle(U8("加密考试库文件"));
    // The designed 465 by 288 outer size gives a fixed client area of 459 by 256.
    setFixedSize(ClientSizeOfDesign(465, 288));
    MakeLabel(this, "标签_说明",
              "选择或拖入要加密的考试库（.edb），加密后生成带“(new)”的三个新文件，"
              "原考试库不变。加密后的考试库只能由考生端打开。",
              {16, 12, 427, 48})
        ->setWordWrap(true);
    MakeLabel(this, "标签_文件名", "考试库文件：", {16, 70, 80, 24});
    file_name = MakeEdit(this, "编辑框_文件名", "", {96, 70, 270, 24});
    browse = MakeButton(this, "按钮_打开文件", "浏览", {372, 70, 70, 24});
    ok = MakeButton(this, "按钮_ok", "加密", {96, 112, 100, 30});
    quit = MakeButton(this, "按钮_退出", "退出", {266, 112, 100, 30});
    password = MakeEdit(this, "编辑框_pw", "", {16, 170, 427, 24});
    // Read-only: only the encryption callback writes this box.
    password->setReadOnly(true);

    connect(browse, &QPushButton::clicked, this, &EncryptionWindow::BrowseExamLibrary);
    connect(ok, &QPushButton::clicked, this, &EncryptionWindow::EncryptExamLibrary);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    // 拖放对象1: files dropped anywhere on the window; it goes with the window.
    drop_target_ = new platform::DropTarget(
        this, [this](const QString& paths) { TakeDroppedLibrary(paths); });
    drop_target_->setObjectName(U8("拖放对象1"));
}

void EncryptionWindow::BrowseExamLibrary() {
    // The open dialog starts in the program folder. A cancelled or empty choice leaves the box as
    // it was.
    const auto path = platform::GetDialogs().OpenFile(
        {"打开存在的考试库文件", "考试库文件（*.edb）|*.edb|*.*|*.*", "edb", program_folder_, ""});
    if (path && !path->empty()) file_name->setText(TextOf(*path));
}

void EncryptionWindow::TakeDroppedLibrary(const QString& dropped_paths) {
    // DroppedLibraryName picks a library from the dropped paths; an empty result leaves the box
    // unchanged.
    const std::string name = DroppedLibraryName(PathOf(dropped_paths));
    if (!name.empty()) file_name->setText(TextOf(name));
}

void EncryptionWindow::EncryptExamLibrary() {
    // Pending messages are handled before the encryption starts. The password box changes only
    // when the callback is called.
    platform::ProcessPendingMessages();
    qbforge::EncryptExamLibrary(PathOf(file_name->text()), platform::GetDialogs(), built_in_password_,
                                [this](const std::string& enciphered) {
                                    // The enciphered password is taken byte for byte as Latin-1.
                                    password->setText(U8("当前数据库密码为：") +
                                                      QString::fromLatin1(enciphered));
                                });
}

}  // namespace qbforge
