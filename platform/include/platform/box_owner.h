#pragma once
// Which window a box or dialog belongs to. A box without one opens behind a
// window that stays on top, or behind a window that has just been given a new
// native window, and the student or teacher clicks on a window that no longer
// answers. Every box of both programs is therefore given an owner: it is
// centred on that window and stacked above it. Window thread only.

class QWidget;

namespace platform {

// The program's main window: the owner when none of the program's windows is
// active (the program is in the background). Not owned; forgotten when it is
// destroyed. nullptr forgets it.
void SetMainWindow(QWidget* window);

// The active window of the program; else the main window when it is shown;
// else a shown window of the program, one that stays on top first; nullptr
// when nothing is shown.
QWidget* BoxOwner();

// Makes `box` (a top-level widget not yet shown) belong to BoxOwner() without
// making it a child of that window: a window that is destroyed while its box
// is open does not take the box, and the answer the box is waiting for, with
// it. While the box is shown it follows its owner into a new native window
// (one that starts showing a browser gets one) and stays on top of it.
// An owner that has just been shown is first given the moment the window
// manager needs to place it (at most a second), so that the box is not
// centred on where the window stood before. The box is centred on its
// owner's frame where the owner stands when the box shows, and kept on the
// owner's screen.
void GiveBoxOwner(QWidget& box);

// Centres `box` (given an owner) on its owner's frame, within the owner's
// screen. For a box that changes its own size as it shows.
void CentreOnOwner(QWidget& box);

}  // namespace platform
