/*
 * Tests the password dialog through a modal hook. Answer queues a callback that records what the
 * dialog shows, then types into the field and confirms, or cancels. ShowPasswordDialog is called
 * afterwards, and its dialog is the one the hook catches. A second test checks that WipeLineEdit
 * overwrites the text in place.
 */
#include "platform/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "platform/secret_text.h"
#include "support/drive_modal.h"

namespace platform {
namespace {

using test_support::ClickButtonWithText;
using test_support::WhenModalShown;

// Captured while the dialog is open and checked after ShowPasswordDialog returns.
struct Shown {
    QString title, prompt, message;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
};

// Types `text` into the next dialog (or cancels it) and notes what it showed.
void Answer(Shown& shown, const std::optional<QString>& text) {
    WhenModalShown([&shown, text](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>("编辑框_密码");
        shown = {dialog->windowTitle(), dialog->findChild<QLabel*>("标签_提示")->text(),
                 dialog->findChild<QLabel*>("标签_信息")->text(), field->echoMode()};
        if (text) {
            field->setText(*text);
            ClickButtonWithText(dialog, QString::fromUtf8("确认(&O)"));
        } else {
            ClickButtonWithText(dialog, QString::fromUtf8("取消(&C)"));
        }
    });
}

TEST(PasswordDialog, ShowsPromptMaskedFieldAndTheEnginesMessageLine) {
    // Runs once with an empty message and once with a retry line, and each must reach the message
    // label unchanged.
    for (const char* message : {"", "密码错误，您还有 2 次重新输入的机会。"}) {
        Shown shown;
        Answer(shown, QString::fromUtf8("题库密码"));
        EXPECT_EQ(ShowPasswordDialog(message), std::optional<std::string>("题库密码"));
        EXPECT_EQ(shown.title, QString::fromUtf8("密码输入"));
        EXPECT_EQ(shown.prompt, QString::fromUtf8("请输入数据库访问密码："));
        EXPECT_EQ(shown.message, QString::fromUtf8(message));
        EXPECT_EQ(shown.echo, QLineEdit::Password);
    }
    Shown shown;
    // Cancelling yields nullopt, not an empty string.
    Answer(shown, std::nullopt);
    EXPECT_EQ(ShowPasswordDialog(""), std::nullopt);
}

TEST(PasswordDialog, TypedTextIsOverwrittenWhereTheFieldKeptIt) {
    QLineEdit field;
    field.setEchoMode(QLineEdit::Password);
    field.setText("secret");
    // The copy shares the field's buffer through Qt's implicit sharing. Six spaces for the six
    // letters of "secret" therefore show that the characters were overwritten in place.
    const QString shared = field.text();  // the field's own buffer
    WipeLineEdit(field);
    EXPECT_EQ(shared, "      ");
    EXPECT_TRUE(field.text().isEmpty());
}

}  // namespace
}  // namespace platform
