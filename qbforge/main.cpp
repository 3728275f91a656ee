// The authoring program: the platform's pieces first, then the splash and
// the work window.
#include <QApplication>

#include "core/authoring_session.h"
#include "platform/boxes_never_end_program.h"
#include "platform/install_platform.h"
#include "platform/walled_engine.h"
#include "store/process_temp_folder.h"
#include "ui/qbforge_program.h"

int main(int argc, char** argv) {
    // Pictures and attachments taken out of questions, captures, temporary
    // banks; removed after the windows and the browser have gone.
    store::ProcessTempFolder temp_files("qbforge");
    // Before the engine starts: the editor's content reaches no network.
    platform::UseWalledEngine();
    // The embedded browser shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    platform::InstallPlatform();
    // The program ends when its own last window closes, never a box.
    platform::KeepBoxesFromEndingProgram();
    // The session outlives every window, which share it.
    qbforge::AuthoringSession session;
    return qbforge::StartQbforge(session);
}
