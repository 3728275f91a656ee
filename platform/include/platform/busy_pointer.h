#pragma once

// Shows the busy pointer over every window of the program while it lives, for
// work that may take longer than a moment (searches, statistics, exports,
// imports, submissions). Nests: each one restores only what it set.
//
// Work that pumps events while it runs (to keep a progress bar moving) still
// shows the busy pointer, since the override applies to every window.
namespace platform {

class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // True while at least one BusyPointer is alive; for tests.
    static bool Showing();
};

}  // namespace platform
