#pragma once
// Which process the browser control may end when a page stops answering.
// The engine reports a page's render process by its number; started with
// --single-process it reports the program's own. Ending that, or the
// program's parent, or a number that stands for a group or for init, would
// end far more than the page.

#include <QtGlobal>

namespace platform {

// true for a process other than this program, its parent, init and the
// numbers kill() reads as groups (0 and below).
bool MayEndRenderProcess(qint64 pid);

}  // namespace platform
