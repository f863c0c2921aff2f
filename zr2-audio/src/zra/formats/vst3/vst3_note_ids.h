#pragma once

#include <cstdint>

namespace zra::vst3ne {

// The notes a VST 3 host has started by id, so that a note-expression event
// (which names only the id) finds its pitch and channel. Open addressing over
// 256 slots with backward-shift removal; when full, the oldest note goes.
// Audio thread only; never allocates.
class NoteIds {
public:
    static constexpr unsigned kSlots = 256;
    static constexpr uint8_t kAnyPitch = 255;

    struct Slot {
        int32_t noteId;
        uint32_t stamp;
        uint8_t pitch;
        uint8_t channel;
        uint8_t inUse;
    };

    void add(int32_t noteId, uint8_t pitch, uint8_t channel);
    // Forgets noteId; an unknown or negative id drops the oldest note on that
    // pitch and channel (the oldest of all when both are kAnyPitch).
    void noteOff(int32_t noteId, uint8_t pitch, uint8_t channel);
    // The slot of a live noteId, or null.
    const Slot* find(int32_t noteId) const;
    void clear();
    uint32_t live() const { return liveCount; }

    static unsigned homeSlot(int32_t noteId) {
        return (static_cast<uint32_t>(noteId) * 0x9E3779B1u) >> 24;
    }

private:
    int findIndex(int32_t noteId) const;
    int oldest(bool any, uint8_t pitch, uint8_t channel) const;
    void remove(unsigned index);

    Slot slots[kSlots] = {};
    uint32_t liveCount = 0;
    uint32_t sequence = 0;
};

} // namespace zra::vst3ne
