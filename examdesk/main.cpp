// The exam client: installs the platform's boxes and handlers, opens the
// start window and runs until the last window closes or the program ends
// itself with a code.
#include <QApplication>

#include "platform/fatal_error_box.h"
#include "platform/password_dialog.h"
#include "platform/program_folder.h"
#include "store/fatal_error.h"
#include "store/password_prompt.h"
#include "ui/exam_program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Names without a folder (the wrong-question library) are found in the
    // program's folder, as the exam expects.
    platform::EnterProgramFolder();
    store::SetFatalErrorHandler(
        [](const std::string& text) { platform::ShowFatalErrorAndExit(text); });
    store::SetPasswordPrompt(platform::ShowPasswordDialog);

    examdesk::ExamProgram program;
    program.OpenStartWindow();
    // The start window may end the program before the event loop runs (a
    // copy of the program is already running).
    if (program.ending()) return program.exit_code();
    const int code = app.exec();
    return program.ending() ? program.exit_code() : code;
}
