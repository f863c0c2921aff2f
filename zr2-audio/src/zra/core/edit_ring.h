#pragma once

#include "zra/core/edit_event.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace zra {

// Edits from the editor to the host: a single-producer, single-consumer ring
// of 1024 slots with 64-bit counters, and an unbounded overflow list that
// waits while the ring is full. Nothing is lost; while the ring is full,
// consecutive value edits of one parameter coalesce at the tail.
// Producer: the UI thread (enqueue, flushPending). Consumer: one host-side
// thread (pop), e.g. a shell's 30 Hz timer.
class EditRing {
public:
    static constexpr uint64_t kSlots = 1024;

    void enqueue(const EditEvent& e);
    void flushPending();
    bool pop(EditEvent& out);

    uint64_t readCountAcquire() const { return readCount.load(std::memory_order_acquire); }
    uint64_t writeCountAcquire() const { return writeCount.load(std::memory_order_acquire); }
    size_t pendingSize() const { return pending.size() - pendingFlushed; } // producer side only

    uint64_t slots[kSlots] = {};
    std::atomic<uint64_t> readCount{0};
    std::atomic<uint64_t> writeCount{0};
    std::vector<EditEvent> pending;
    uint64_t pendingFlushed = 0;

private:
    bool tryPush(const EditEvent& e);
};

} // namespace zra
