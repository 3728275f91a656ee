#pragma once
// The texts Qt draws itself (the file dialogs' labels and buttons, the edit
// boxes' context menus, the browser control's own menu) are English unless a
// translation is loaded; the programs are Chinese throughout, as the system
// dialogs they stand in for would be on a Chinese desktop.

namespace platform {

// Loads Qt's own Simplified Chinese texts into the application, once, after
// the QApplication exists. false when the translation is not installed; the
// texts then stay English and everything else works as before.
bool InstallChineseTexts();

}  // namespace platform
