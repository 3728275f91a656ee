#pragma once
// How the engine asks the user for a database password when a library is
// opened with the password "?". store has no windows: the programs install
// a prompt that shows the dialog "密码输入" (prompt "请输入数据库访问密码：",
// masked edit, buttons "确认(&O)" and "取消(&C)") with the given message line.
// The engine makes up to three tries and fills in the message line.

#include <functional>
#include <optional>
#include <string>

namespace store {

// message_line: empty at the first showing, then
// "密码错误，您还有 N 次重新输入的机会。" (UTF-8, shown). Returns the typed
// password as UTF-8, or nullopt when the user cancels.
using PasswordPrompt = std::function<std::optional<std::string>(const std::string& message_line)>;

// Installs the prompt (empty: none, which counts as a cancel); returns the
// old one.
PasswordPrompt SetPasswordPrompt(PasswordPrompt prompt);

}  // namespace store
