#pragma once
// Opening things outside the program with the desktop's own choice of
// program: a document, a folder (in the file manager) or a web address.
// Nothing goes through a shell, so names are never read as commands.

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

// `target` is a local path (a document or a folder) or an address with a
// scheme ("file:///...", "http://..."). false when nothing could be opened.
// A temporary file of the program handed out this way is kept past the
// program's end (store/process_temp_folder.h).
bool ShellOpen(const QString& target);
bool ShellOpenUrl(const QUrl& url);

// Tests stand in for the desktop: `opener` gets every address ShellOpen and
// ShellOpenUrl would hand on, and its result is theirs. An empty one gives
// the desktop back.
void SetDesktopOpenerForTests(std::function<bool(const QUrl&)> opener);

// The address ShellOpen would open for `target`.
QUrl ShellTargetUrl(const QString& target);

}  // namespace platform
