// The exam client: installs the platform's boxes and handlers, opens the
// start window and runs until its last window (never a box) closes or the
// program ends itself with a code.
#include <QApplication>

#include "platform/boxes_never_end_program.h"
#include "platform/install_platform.h"
#include "platform/walled_engine.h"
#include "store/process_temp_folder.h"
#include "ui/exam_program.h"

int main(int argc, char** argv) {
    // Pages and files taken out of questions; removed after the windows and
    // the browser have gone.
    store::ProcessTempFolder temp_files("examdesk");
    // Before the engine starts: the pages of questions reach no network.
    platform::UseWalledEngine();
    QApplication app(argc, argv);
    // Also makes the program's folder the current folder, where names without
    // a folder (the wrong-question library) are found. A folder that cannot
    // be entered leaves the current one; the windows use full paths.
    platform::InstallPlatform();
    // The exam goes on when a box closes over a minimised or hidden window.
    platform::KeepBoxesFromEndingProgram();

    examdesk::ExamProgram program;
    program.OpenStartWindow();
    // The start window may end the program before the event loop runs (a
    // copy of the program is already running).
    if (program.ending()) return program.exit_code();
    const int code = app.exec();
    return program.ending() ? program.exit_code() : code;
}
