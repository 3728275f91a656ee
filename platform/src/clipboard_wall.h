#pragma once
// The clipboard and the X11 selection against what the engine writes for a
// page. The program's own copy never goes through the engine (the control
// reads the selection and puts it on the clipboard itself), so whatever
// the engine writes is the page's doing: a copy or cut its script started,
// or the page's selection, which the engine hands to the selection. The
// script guards of the page (walled_page.h) refuse the copies they see;
// this wall stands where the page's script cannot reach at all.
//
// A write to either buffer that comes from the engine (the engine's own
// clipboard code is on the way to it, whatever page or frame started it) is
// taken back at once: the buffer gets again what the program or one of its
// text fields put there last, or is emptied when that was another
// program's (whose content the write has already taken from it).

#include <QClipboard>

namespace platform {

// Starts the wall (once per process; later calls do nothing).
void WallClipboardAgainstTheEngine();

}  // namespace platform
