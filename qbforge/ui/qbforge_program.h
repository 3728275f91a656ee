#pragma once
// StartQbforge: the authoring program from its start to its end. A second
// copy is refused; the built-in library password is deciphered; the splash
// opens the work window, which then lives until the user closes it.

#include <memory>

#include "core/authoring_session.h"

namespace qbforge {

class WorkWindow;

// True (after the self-closing box) when another copy of the program runs.
bool RefuseSecondInstance();

// Fills the session's program-wide values: BuiltInPassword and the program's
// folder.
void PrepareSession(AuthoringSession& session);

// Shows the splash, which opens the work window for `session`, and runs the
// event loop until the last window is closed. The exit code.
int StartQbforge(AuthoringSession& session);

}  // namespace qbforge
