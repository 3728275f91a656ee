#pragma once
// The end of a program that broke one of its own rules (the library commands'
// misuses): a last box, then the process ends.

#include <string>

namespace platform {

inline constexpr const char* kFatalErrorCaption = "运行时出错!";

// Shows `message` (UTF-8) in an error box captioned "运行时出错!" through the
// installed Dialogs, repeats it on standard error (a box may have nobody to
// see it), and ends the process with exit code 1. No further code of the
// program runs: its state is no longer trusted.
[[noreturn]] void ShowFatalErrorAndExit(const std::string& message);

}  // namespace platform
