#pragma once
// Waits that keep the window alive: while they last, queued events, timers
// and user input are handled at once, so a countdown keeps ticking and the
// window repaints. Window thread.

#include <cstdint>

namespace platform {

// Returns after `microseconds` (rounded up to whole milliseconds; 0 or less
// only handles what is pending). Handlers that run inside may wait again: the
// waits nest, and an outer wait whose time has passed returns as soon as the
// inner one does. Where no timer can be made (a thread without an event
// loop) the wait still ends on time, sleeping in short slices between
// handling what is pending instead of spinning. Once the application has been
// told to quit, a wait returns at once.
void WaitPumping(std::int64_t microseconds = 1000000);

// Handles every event that is pending now, without waiting for more.
void ProcessPendingMessages();

}  // namespace platform
