#pragma once
// Keeps a window where the window manager, or the student, put it. A window
// that is shown again after being hidden, or that gets a new native window
// (one that starts showing a browser does), is otherwise placed anew by the
// window manager, and jumps. Window thread only.

class QWidget;

namespace platform {

// From now on `window` (a top-level widget) comes back at the position it
// last stood at while shown. The watch lives as long as the window.
void KeepWindowPlace(QWidget& window);

}  // namespace platform
