#pragma once

#include <atomic>
#include <cstdint>

namespace zr {

// A client's shutdown callback, read for what it means. jackd's libjack
// calls it when the server is gone or has dropped the client: the end at
// once. PipeWire's also calls it for an error the server reports about an
// object that went as the client bound it (a port that came and went at
// once), while the server goes on running the client: there the notice
// stands only if the client's cycles stop, and two cycles begun after it
// show that the client still runs.
class JackShutdownNotice {
public:
    // Shutdown callback: true when the notice is the client's end at once.
    bool heard();
    // Process thread, at the start of each cycle; never blocks.
    void cycleBegins() { cycles.fetch_add(1, std::memory_order_relaxed); }
    // Whether a notice held back stands now; one the client outlived is
    // forgotten. Any thread but the process thread.
    bool stands() const;
    // True once after a notice was forgotten, for the program's log.
    bool takeOutlived() const { return outlived.exchange(false); }
    // A new client of the owner starts with no notice.
    void reset();

private:
    std::atomic<uint64_t> cycles{0};
    mutable std::atomic<bool> held{false};
    std::atomic<uint64_t> heldAtCycle{0};
    std::atomic<int64_t> heldAtMs{0};
    mutable std::atomic<bool> outlived{false};
};

// How long a client may go without a cycle after a notice held back
// before the notice stands: far longer than any period.
constexpr int kJackNoticeCyclesWaitMs = 2000;

} // namespace zr
