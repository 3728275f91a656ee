#pragma once
// The end of the program after a misuse that the platform treats as a
// runtime error (a field read with no current database, a field that does
// not exist). The programs install a handler that shows the box
// "运行时出错!" with the text and ends the process; the default one prints
// the text to stderr and aborts. Tests may install a handler that throws.

#include <functional>
#include <string>

namespace store {

// text: what went wrong, UTF-8 (it is shown, not stored). A handler must
// not return; if it does, the program aborts.
using FatalErrorHandler = std::function<void(const std::string& text)>;

// Installs handler (an empty one restores the default); returns the old one.
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

[[noreturn]] void FatalError(const std::string& text);

}  // namespace store
