#pragma once
// The database password dialog: what a protected exam library opened with
// the password "?" shows, up to three times, until the typed password opens
// it.

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace platform {

inline constexpr int kPasswordTries = 3;

// "密码输入": the prompt "请输入数据库访问密码：", a masked field, a message line
// and the buttons "确认(&O)" and "取消(&C)". When the dialog goes, the typed
// text is overwritten with spaces first.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    // `tries_made`: wrong passwords typed before this showing. From 1 on, the
    // message line tells how many tries are left.
    explicit PasswordDialog(int tries_made = 0, QWidget* parent = nullptr);
    ~PasswordDialog() override;

    // The typed text as GBK bytes, as the library's password check takes it.
    std::string TypedPassword() const;

private:
    QLineEdit* field_;
};

// Shows the dialog once: the typed password (GBK), or nullopt when cancelled.
std::optional<std::string> ShowPasswordDialog(int tries_made);

// Answers whether a typed password opens the library.
using PasswordCheck = std::function<bool(const std::string& gbk_password)>;
// Asks once, as ShowPasswordDialog does; tests put a script here.
using PasswordPrompt = std::function<std::optional<std::string>(int tries_made)>;

// Asks up to three times. Returns the password that `accept` took, or nullopt
// when the user cancelled or typed three wrong ones. An empty text is a wrong
// password and is not offered to `accept`.
std::optional<std::string> AskDatabasePassword(const PasswordCheck& accept,
                                               const PasswordPrompt& prompt = ShowPasswordDialog);

}  // namespace platform
