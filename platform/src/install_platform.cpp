#include "platform/install_platform.h"

#include <clocale>

#include "platform/chinese_texts.h"
#include "platform/designed_fonts.h"
#include "platform/fatal_error_box.h"
#include "platform/installed_dialogs.h"
#include "platform/password_dialog.h"
#include "platform/program_folder.h"
#include "store/fatal_error.h"
#include "store/file_size_signal.h"
#include "store/password_prompt.h"

namespace platform {

void InstallQtDialogs() { SetDialogs(nullptr); }

void InstallFatalErrorBox() {
    store::SetFatalErrorHandler([](const std::string& text) { ShowFatalErrorAndExit(text); });
}

void InstallPasswordDialog() { store::SetPasswordPrompt(ShowPasswordDialog); }

bool InstallPlatform() {
    // A lab's file-size limit must not end an exam at submission: a write
    // that crosses it fails and is reported like a full disk.
    store::LetWritesPastFileSizeLimitFail();
    // The application object takes the user's locale, numbers included; the
    // results log, pages and server messages must write "87.5" whatever the
    // desktop's language, so numbers stay in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    InstallDesignedFonts();
    InstallChineseTexts();
    InstallQtDialogs();
    InstallFatalErrorBox();
    InstallPasswordDialog();
    return EnterProgramFolder();
}

}  // namespace platform
