/*
 * A modal password dialog that store code reaches through ShowPasswordDialog, which returns the
 * typed text on confirm and nothing on cancel or close. The field masks what is typed, and its
 * contents are wiped when the dialog is destroyed.
 */
#include "platform/password_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/box_owner.h"
#include "platform/designed_fonts.h"
#include "platform/secret_text.h"

namespace platform {
namespace {

// 222 x 80 dialog units of 宋体 9 (1.5 pixels a unit at 96 dpi).
constexpr int kWidth = 333;
// Pixels from the dialog units: 222 × 1.5 = 333 wide, 80 × 1.5 = 120 high.
constexpr int kHeight = 120;

}  // namespace

PasswordDialog::PasswordDialog(const QString& message_line, QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(this)) {
    setWindowTitle(QString::fromUtf8("密码输入"));
    setFont(SongFont());  // 宋体 9 points
    setModal(true);
    resize(kWidth, kHeight);

    auto* prompt = new QLabel(QString::fromUtf8("请输入数据库访问密码："), this);
    prompt->setObjectName("标签_提示");
    field_->setObjectName("编辑框_密码");
    field_->setEchoMode(QLineEdit::Password);
    auto* message = new QLabel(message_line, this);
    message->setObjectName("标签_信息");
    // Plain text, so a message holding markup characters is shown as written.
    message->setTextFormat(Qt::PlainText);
    auto* confirm = new QPushButton(QString::fromUtf8("确认(&O)"), this);
    confirm->setObjectName("按钮_确认");
    // The default button, so Enter in the field confirms.
    confirm->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("取消(&C)"), this);
    cancel->setObjectName("按钮_取消");
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(prompt, 0, 0);
    layout->addWidget(field_, 1, 0);
    layout->addWidget(confirm, 1, 1);
    layout->addWidget(message, 2, 0);
    layout->addWidget(cancel, 2, 1);
    field_->setFocus();
}

// field_ is a child of the dialog and still exists here, before QDialog's destructor deletes the
// children.
PasswordDialog::~PasswordDialog() { WipeLineEdit(*field_); }

std::string PasswordDialog::TypedPassword() const { return field_->text().toStdString(); }

std::optional<std::string> ShowPasswordDialog(const std::string& message_line) {
    PasswordDialog dialog(QString::fromStdString(message_line));
    dialog.setWindowModality(Qt::ApplicationModal);
    GiveBoxOwner(dialog);
    // Cancel, Escape or closing the window all give no password.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.TypedPassword();
}

}  // namespace platform
