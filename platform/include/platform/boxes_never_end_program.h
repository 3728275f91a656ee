#pragma once
// Qt ends a program when its last visible window closes, and a box or dialog
// without an owner counts as such a window: a box shown while every window of
// the program is minimised or hidden ends the program when it closes, in the
// middle of an exam or an edit. Once this is installed no box or dialog takes
// part in that rule; the program ends when its last own window closes, or
// where it ends itself. Window thread; once per program, after the
// QApplication exists (a second call changes nothing).

namespace platform {

void KeepBoxesFromEndingProgram();

}  // namespace platform
