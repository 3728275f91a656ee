#include "platform/password_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/gbk_qt.h"
#include "platform/secret_text.h"

namespace platform {
namespace {

// 222 x 80 dialog units of 宋体 9 (1.5 pixels a unit at 96 dpi).
constexpr int kWidth = 333;
constexpr int kHeight = 120;

}  // namespace

PasswordDialog::PasswordDialog(int tries_made, QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(this)) {
    setWindowTitle(QString::fromUtf8("密码输入"));
    setFont(QFont(QString::fromUtf8("宋体"), 9));
    setModal(true);
    resize(kWidth, kHeight);

    auto* prompt = new QLabel(QString::fromUtf8("请输入数据库访问密码："), this);
    prompt->setObjectName("标签_提示");
    field_->setObjectName("编辑框_密码");
    field_->setEchoMode(QLineEdit::Password);
    auto* message = new QLabel(this);
    message->setObjectName("标签_信息");
    if (tries_made > 0) {
        message->setText(QString::fromUtf8("密码错误，您还有 %1 次重新输入的机会。")
                             .arg(kPasswordTries - tries_made));
    }
    auto* confirm = new QPushButton(QString::fromUtf8("确认(&O)"), this);
    confirm->setObjectName("按钮_确认");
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

PasswordDialog::~PasswordDialog() { WipeLineEdit(*field_); }

std::string PasswordDialog::TypedPassword() const { return ToGbk(field_->text()); }

std::optional<std::string> ShowPasswordDialog(int tries_made) {
    PasswordDialog dialog(tries_made);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.TypedPassword();
}

std::optional<std::string> AskDatabasePassword(const PasswordCheck& accept,
                                               const PasswordPrompt& prompt) {
    for (int tries_made = 0; tries_made < kPasswordTries; ++tries_made) {
        std::optional<std::string> typed = prompt(tries_made);
        if (!typed) return std::nullopt;
        if (!typed->empty() && accept(*typed)) return typed;
        WipeString(*typed);
    }
    return std::nullopt;
}

}  // namespace platform
