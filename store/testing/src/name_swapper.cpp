/*
 * Lets tests race the engine against a separate process that keeps exchanging pairs of paths under
 * another user's identity. NameSwapper maps shared anonymous memory holding atomic state, forks a
 * child that drops to the given user and swaps every pair in rounds, and waits in its constructor
 * until the child reports running or fails. Tick paces the child; Stop or the destructor asks it
 * to end once the names are back in place and reaps it. LinksToSwapWith prepares the pairs as
 * symbolic links.
 */
#include "store/name_swapper.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <new>

#include "store/database_names.h"

namespace store::testing {

SharedFolder::SharedFolder() {
    std::string pattern = "/tmp/exam-shared-XXXXXX";
    // mkdtemp makes the folder readable only by its owner; the chmod opens it to the other user,
    // and path_ stays empty if either step fails.
    if (::mkdtemp(pattern.data()) != nullptr && ::chmod(pattern.c_str(), 0777) == 0) path_ = pattern;
}

SharedFolder::~SharedFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// Placed in the MAP_SHARED mapping, so parent and child see the same atomics after fork.
struct NameSwapper::Shared {
    enum State : int { kStarting, kRunning, kFailed };
    std::atomic<int> state{kStarting};
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> swaps{0};
    std::atomic<uint64_t> ticks{0};
};

namespace {

// RENAME_EXCHANGE swaps both names in one step and fails unless both exist.
bool Exchange(const std::pair<std::string, std::string>& pair) {
    return ::renameat2(AT_FDCWD, pair.first.c_str(), AT_FDCWD, pair.second.c_str(),
                       RENAME_EXCHANGE) == 0;
}

}  // namespace

NameSwapper::NameSwapper(Pairs pairs, uid_t user, Pace pace) : pairs_(std::move(pairs)) {
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    shared_ = new (memory) Shared;
    child_ = ::fork();
    if (child_ < 0) return;
    if (child_ == 0) {
        // Groups are dropped before the ids, since after setresuid the process may no longer
        // change them; any failure skips the loop and ends with kFailed.
        const bool became = ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 &&
                            ::setresuid(user, user, user) == 0;
        // Each pair is swapped an even number of times in all, so that it
        // ends as it began.
        bool swapped = false;
        while (became) {
            for (const auto& pair : pairs_) {
                if (!Exchange(pair)) {
                    shared_->state = Shared::kFailed;
                    ::_exit(1);
                }
            }
            swapped = !swapped;
            shared_->swaps.fetch_add(pairs_.size());
            // In kPerTick mode, after each even round the child waits for the next Tick or stop,
            // so each Tick allows two rounds.
            if (pace == Pace::kPerTick && !swapped && shared_->state == Shared::kRunning) {
                const uint64_t ticks = shared_->ticks;
                while (shared_->ticks == ticks && !shared_->stop) sched_yield();
            }
            // Running is reported only after two full rounds, so the constructor returns once
            // every pair has been swapped there and back.
            if (shared_->state == Shared::kStarting && !swapped) shared_->state = Shared::kRunning;
            if (!swapped && shared_->stop) ::_exit(0);
        }
        shared_->state = Shared::kFailed;
        ::_exit(2);
    }
    // If the child exits before reporting, waitpid reaps it and child_ is cleared so Stop does not
    // wait on it.
    while (shared_->state == Shared::kStarting) {
        int status = 0;
        if (::waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            return;
        }
        sched_yield();
    }
    started_ = shared_->state == Shared::kRunning;
}

NameSwapper::~NameSwapper() {
    Stop();
    if (shared_ != nullptr) {
        shared_->~Shared();
        ::munmap(shared_, sizeof(Shared));
    }
}

void NameSwapper::Tick() {
    if (shared_ != nullptr) shared_->ticks.fetch_add(1);
}

uint64_t NameSwapper::swaps() const { return shared_ == nullptr ? 0 : shared_->swaps.load(); }

void NameSwapper::Stop() {
    // Nothing to wait for when the fork failed or the child was already reaped.
    if (child_ <= 0) return;
    shared_->stop = true;
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
}

// Makes swap.edb and swap.EDT links in the library's folder pointing at `elsewhere` and its memo
// file, owned by `user` through lchown; each pair swaps a library file with its link. Any failure
// returns no pairs.
NameSwapper::Pairs LinksToSwapWith(const std::string& library, const std::string& elsewhere,
                                   uid_t user) {
    const std::string folder = FolderOf(library);
    NameSwapper::Pairs pairs = {{library, folder + "swap.edb"},
                                {MemoFileName(library), folder + "swap.EDT"}};
    const std::string targets[] = {elsewhere, MemoFileName(elsewhere)};
    for (size_t k = 0; k < pairs.size(); ++k) {
        const std::string& link = pairs[k].second;
        if (::symlink(targets[k].c_str(), link.c_str()) != 0 ||
            ::lchown(link.c_str(), user, user) != 0) {
            return {};
        }
    }
    return pairs;
}

}  // namespace store::testing
