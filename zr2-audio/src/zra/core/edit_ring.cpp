/*
 * Passes edits to the consumer in the order they were made, with the pending list queued behind
 * the ring when it is full. Both counters only grow, so their difference is the number of occupied
 * slots.
 */
#include "zra/core/edit_ring.h"

#include <cstring>

namespace zra {

bool EditRing::tryPush(const EditEvent& e) {
    const uint64_t w = writeCount.load(std::memory_order_relaxed);
    if (w - readCount.load(std::memory_order_acquire) >= kSlots) return false;
    uint64_t packed = 0;
    std::memcpy(&packed, &e, sizeof packed);
    slots[w % kSlots] = packed;
    writeCount.store(w + 1, std::memory_order_release);
    return true;
}

void EditRing::flushPending() {
    while (pendingFlushed < pending.size() && tryPush(pending[pendingFlushed]))
        pendingFlushed += 1;
    if (pendingFlushed == pending.size()) {
        pending.clear();
        pendingFlushed = 0;
    }
}

void EditRing::enqueue(const EditEvent& e) {
    flushPending();
    // A new edit may enter the ring only when nothing is waiting, or it would overtake older edits
    // in pending.
    if (pending.empty() && tryPush(e)) return;
    if (e.kind == EditEvent::Value && pending.size() > pendingFlushed) {
        EditEvent& last = pending.back();
        // Only the tail is merged: 0.2 then 0.3 for parameter 5 leaves one entry of 0.3, while an
        // EndGesture between them keeps both.
        if (last.kind == EditEvent::Value && last.paramIndex == e.paramIndex) {
            last.value = e.value;
            return;
        }
    }
    pending.push_back(e);
}

bool EditRing::pop(EditEvent& out) {
    const uint64_t r = readCount.load(std::memory_order_relaxed);
    if (r == writeCount.load(std::memory_order_acquire)) return false;
    const uint64_t packed = slots[r % kSlots];
    std::memcpy(static_cast<void*>(&out), &packed, sizeof out);
    readCount.store(r + 1, std::memory_order_release);
    return true;
}

} // namespace zra
