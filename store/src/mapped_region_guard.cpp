/*
 * Catches SIGBUS raised by access to registered memory mappings and turns the fault into a flag
 * instead of a crash. Owners claim one of kSlots slots, note the mapped range, and after an access
 * check MappedRegionFaulted or the global count. The handler scans the slots without locks and
 * replaces the faulting page with an anonymous zero page so the access can be retried. Any other
 * bus error goes to the handler that was installed before.
 */
#include "store/mapped_region_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

namespace store {
namespace {

// One per mapped file; the handler reads them without locks.
struct RegionSlot {
    std::atomic<bool> used{false};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> faulted{false};
};

// Banks in use at once, with room to spare.
constexpr size_t kSlots = 128;
std::array<RegionSlot, kSlots> g_slots;
std::atomic<uint64_t> g_faults{0};
// Stays 4096 until GuardMappedRegions reads the real page size.
uintptr_t g_page_size = 4096;
// Filled by the single sigaction call in GuardMappedRegions; PassOn forwards to it.
struct sigaction g_previous {};

RegionSlot* SlotAt(int slot) {
    return slot >= 0 && static_cast<size_t>(slot) < kSlots ? &g_slots[static_cast<size_t>(slot)]
                                                           : nullptr;
}

void PassOn(int signal_number, siginfo_t* info, void* context) {
    // A saved SA_SIGINFO handler gets all three arguments; a plain handler gets only the signal
    // number.
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signal_number, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN &&
        g_previous.sa_handler != nullptr) {
        g_previous.sa_handler(signal_number);
        return;
    }
    // The default action: a fault that is retried ends the program as it
    // would have without this handler; a signal sent by someone is sent again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal_number, &fallback, nullptr);
    // A si_code of zero or less marks a signal sent by a process rather than raised by the kernel.
    if (info == nullptr || info->si_code <= 0) ::raise(signal_number);
}

void OnBusError(int signal_number, siginfo_t* info, void* context) {
    const uintptr_t address = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    for (RegionSlot& slot : g_slots) {
        const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const uintptr_t end = slot.end.load(std::memory_order_acquire);
        // A begin of zero marks a free or forgotten slot.
        if (begin == 0 || address < begin || address >= end) continue;
        // The raw system call: the library's mmap may be wrapped by tools
        // that are not safe inside a signal handler.
        const uintptr_t page = address & ~(g_page_size - 1);
        // The page start is the address rounded down, so with 4096-byte pages 0x12345 gives
        // 0x12000. MAP_FIXED puts a read-only anonymous page of zeros in place of the faulting
        // page, so a read retried after the handler returns completes with zero bytes.
        const long zeros = ::syscall(SYS_mmap, page, g_page_size, PROT_READ,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        // If the page cannot be replaced, the fault goes on to the previous handler.
        if (zeros == -1) break;
        slot.faulted.store(true, std::memory_order_release);
        g_faults.fetch_add(1, std::memory_order_release);
        return;
    }
    PassOn(signal_number, info, context);
}

}  // namespace

void GuardMappedRegions() {
    static std::once_flag once;
    std::call_once(once, [] {
        const long page_size = ::sysconf(_SC_PAGESIZE);
        if (page_size > 0) g_page_size = static_cast<uintptr_t>(page_size);
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        // SA_ONSTACK lets the handler run on an alternate signal stack when the thread has one.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previous);
    });
}

int ClaimMappedRegionSlot() {
    for (size_t i = 0; i < kSlots; ++i) {
        bool free = false;
        // The compare-exchange gives a slot to one claimer only, even when threads race.
        if (g_slots[i].used.compare_exchange_strong(free, true)) {
            g_slots[i].faulted.store(false);
            return static_cast<int>(i);
        }
    }
    return kNoSlot;
}

void ReleaseMappedRegionSlot(int slot) {
    RegionSlot* region = SlotAt(slot);
    if (region == nullptr) return;
    ForgetMappedRegion(slot);
    // The range and the fault flag are cleared before used is, so a new owner starts with neither.
    region->faulted.store(false);
    region->used.store(false);
}

void NoteMappedRegion(int slot, const void* base, uint64_t bytes) {
    RegionSlot* region = SlotAt(slot);
    if (region == nullptr || base == nullptr) return;
    const auto begin = reinterpret_cast<uintptr_t>(base);
    const uintptr_t end = begin + bytes;
    // Noting the same base again can only grow the range, never shrink it.
    if (region->begin.load(std::memory_order_relaxed) == begin) {
        if (end > region->end.load(std::memory_order_relaxed)) {
            region->end.store(end, std::memory_order_release);
        }
        return;
    }
    // Closed first, so that the handler never sees the new start with the
    // old end.
    region->begin.store(0, std::memory_order_release);
    region->end.store(end, std::memory_order_release);
    region->begin.store(begin, std::memory_order_release);
}

void ForgetMappedRegion(int slot) {
    RegionSlot* region = SlotAt(slot);
    if (region == nullptr) return;
    // begin is cleared first because it is the field the handler tests, so from that store on the
    // slot no longer matches.
    region->begin.store(0, std::memory_order_release);
    region->end.store(0, std::memory_order_release);
}

bool MappedRegionFaulted(int slot) {
    const RegionSlot* region = SlotAt(slot);
    return region != nullptr && region->faulted.load(std::memory_order_acquire);
}

uint64_t MappedRegionFaults() { return g_faults.load(std::memory_order_acquire); }

}  // namespace store
