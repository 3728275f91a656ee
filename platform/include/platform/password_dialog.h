#pragma once
// The database password dialog that the library engine shows, through
// store::SetPasswordPrompt, when a protected exam library is opened with the
// password "?". The engine makes the tries and writes the message line.

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

namespace platform {

// "密码输入": the prompt "请输入数据库访问密码：", a masked field, a message line
// and the buttons "确认(&O)" and "取消(&C)". When the dialog goes, the typed
// text is overwritten with spaces first.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(const QString& message_line = {}, QWidget* parent = nullptr);
    ~PasswordDialog() override;

    // UTF-8, as store::PasswordPrompt answers.
    std::string TypedPassword() const;

private:
    QLineEdit* field_;
};

// Shows the dialog once with `message_line` (UTF-8; empty at the first try):
// the typed password (UTF-8), or nullopt when cancelled. This is the prompt
// InstallPlatform gives the engine.
std::optional<std::string> ShowPasswordDialog(const std::string& message_line);

}  // namespace platform
