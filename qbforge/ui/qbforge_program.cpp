/*
 * Starts the program. It returns 0 at once when another copy runs; otherwise it fills the session,
 * shows the splash and returns the Qt event loop's result.
 */
#include "ui/qbforge_program.h"

#include <QApplication>

#include "platform/box_owner.h"
#include "platform/program_folder.h"
#include "platform/second_instance.h"
#include "store/built_in_password.h"
#include "ui/splash_window.h"
#include "ui/program_texts.h"
#include "ui/work_window.h"

namespace qbforge {

bool RefuseSecondInstance() { return platform::RefuseSecondInstance(kInstanceMutex); }

void PrepareSession(AuthoringSession& session) {
    session.built_in_password = store::BuiltInPassword();
    session.program_folder = platform::ProgramFolder();
}

int StartQbforge(AuthoringSession& session) {
    if (RefuseSecondInstance()) return 0;
    PrepareSession(session);
    // The splash calls this to open the work window; session is captured by reference and stays
    // valid while exec runs.
    SplashWindow splash([&session] {
        // Not modal and without owner; it goes when the user closes it.
        auto* window = new WorkWindow(session);
        // Nothing else owns the window, so it deletes itself when closed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        platform::SetMainWindow(window);
        window->show();
    });
    splash.show();
    return QApplication::exec();
}

}  // namespace qbforge
