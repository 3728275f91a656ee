#include "platform/install_platform.h"

#include "platform/fatal_error_box.h"
#include "platform/installed_dialogs.h"
#include "platform/password_dialog.h"
#include "platform/program_folder.h"
#include "store/fatal_error.h"
#include "store/password_prompt.h"

namespace platform {

void InstallQtDialogs() { SetDialogs(nullptr); }

void InstallFatalErrorBox() {
    store::SetFatalErrorHandler([](const std::string& text) { ShowFatalErrorAndExit(text); });
}

void InstallPasswordDialog() { store::SetPasswordPrompt(ShowPasswordDialog); }

bool InstallPlatform() {
    InstallQtDialogs();
    InstallFatalErrorBox();
    InstallPasswordDialog();
    return EnterProgramFolder();
}

}  // namespace platform
