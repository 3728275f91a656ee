#pragma once
// One long call that reports nothing while it runs (VACUUM rewriting the
// whole bank, a COMMIT writing thousands of pages) run on a thread of its
// own, while this thread beats every few hundredths of a second, so that a
// window can repaint and a bar move until the call has ended.
//
// Meanwhile the call is the only user of what it works on: `beat` must not
// touch the bank (the window holds off the user's clicks and keys while it
// pumps). Without a beat the call simply runs here.

#include <chrono>
#include <functional>
#include <future>
#include <utility>

namespace qbforge {

inline constexpr std::chrono::milliseconds kBeatInterval{25};

template <typename Work>
auto WorkWhileBeating(Work&& work, const std::function<void()>& beat) {
    if (!beat) return work();
    auto done = std::async(std::launch::async, std::forward<Work>(work));
    while (done.wait_for(kBeatInterval) != std::future_status::ready) beat();
    return done.get();
}

}  // namespace qbforge
