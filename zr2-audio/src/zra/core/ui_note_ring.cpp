/*
 * Passes notes through a lock-free ring indexed by two ever-growing counters; their difference is
 * the fill level, so all 128 slots are usable.
 */
#include "zra/core/ui_note_ring.h"

namespace zra {

bool UiNoteRing::post(const NoteEvent& e) {
    const uint64_t w = writeCount.load(std::memory_order_relaxed);
    if (w - readCount.load(std::memory_order_acquire) >= kSlots) return false;
    slots[w % kSlots] = e;
    // Release publishes the slot written above to pop's acquire load.
    writeCount.store(w + 1, std::memory_order_release);
    return true;
}

bool UiNoteRing::pop(NoteEvent& out) {
    const uint64_t r = readCount.load(std::memory_order_relaxed);
    if (r == writeCount.load(std::memory_order_acquire)) return false;
    out = slots[r % kSlots];
    readCount.store(r + 1, std::memory_order_release);
    return true;
}

} // namespace zra
