#pragma once
// What both programs do first, once their QApplication exists: the pieces of
// the platform that the Qt-free layers call through installable hooks are
// put in place.

namespace platform {

// Ignores SIGXFSZ (file_size_signal.h), installs all of the below, the
// designed fonts (designed_fonts.h) and Qt's
// Chinese texts (chinese_texts.h), and
// makes the program's folder the current folder (program_folder.h). false
// when that folder cannot be entered; the rest is installed all the same.
bool InstallPlatform();

// The Qt boxes become the installed Dialogs (installed_dialogs.h).
void InstallQtDialogs();
// A broken rule of the library commands (store::FatalError) ends the program
// through the "运行时出错!" box (fatal_error_box.h).
void InstallFatalErrorBox();
// A protected library opened with the password "?" asks with the password
// dialog (password_dialog.h).
void InstallPasswordDialog();

}  // namespace platform
