#pragma once
// Another user at work in a shared folder: a child process that takes his
// identity and swaps pairs of names back and forth (renameat2 with
// RENAME_EXCHANGE) as fast as it can, until it is stopped. With a link of
// his to one of the user's own files as one name of a pair, the other name
// is, at any moment, either the user's file or that link.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace store::testing {

// A folder below /tmp that every user may reach and write (mode 0777, not
// sticky), removed with everything in it at the end.
class SharedFolder {
public:
    SharedFolder();
    ~SharedFolder();
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class NameSwapper {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    enum class Pace {
        kFlatOut,  // rounds of swaps one after the other
        // Two rounds, there and back, after each Tick of the caller, at a
        // moment of the child's own while the caller goes on: some writes
        // then pass whole, others meet the swap.
        kPerTick,
    };
    // Starts swapping each pair in turn as `user`; returns once the child
    // has become that user and swapped every pair once, or has failed to.
    NameSwapper(Pairs pairs, uid_t user, Pace pace = Pace::kFlatOut);
    // Stops the child and waits for it; every pair then stands as it was at
    // the start or swapped, whole.
    ~NameSwapper();
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    // False when the child could not act as the user (not running as root)
    // or a swap failed: the caller skips.
    bool started() const { return started_; }
    // Swaps done so far.
    uint64_t swaps() const;
    // Lets a child of Pace::kPerTick swap there and back once more.
    void Tick();
    // Stops the child (once); every pair is then as it was at the start, so
    // that the caller finds each file under its own name.
    void Stop();

private:
    struct Shared;
    Shared* shared_ = nullptr;
    pid_t child_ = -1;
    bool started_ = false;
    Pairs pairs_;
};

// Links of `user` beside the exam library `library`, to the .edb and the
// memo file of `elsewhere` (a library of the user's own, say), and the
// pairs that swap each with the library's file of the same kind. Empty when
// the links cannot be given to that user (not running as root).
NameSwapper::Pairs LinksToSwapWith(const std::string& library, const std::string& elsewhere,
                                   uid_t user);

}  // namespace store::testing
