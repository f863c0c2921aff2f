/*
 * Maps note ids to pitch and channel by linear probing from homeSlot. add and findIndex walk the
 * run of used slots from there, so they rely on remove leaving no gap between an entry and its
 * home. add stamps what it writes from sequence, and oldest uses the stamps to pick the entry to
 * drop when the table is full or a note-off names no known id.
 */
#include "zra/formats/vst3/vst3_note_ids.h"

namespace zra::vst3ne {

namespace {

unsigned next(unsigned i) {
    return (i + 1) % NoteIds::kSlots;
}

// Whether `home` lies cyclically in (freed, at].
bool between(unsigned freed, unsigned home, unsigned at) {
    // With freed 254 and at 1 the range wraps: homes 255, 0 and 1 are inside, 254 is not.
    return freed <= at ? freed < home && home <= at : freed < home || home <= at;
}

} // namespace

void NoteIds::add(int32_t noteId, uint8_t pitch, uint8_t channel) {
    if (noteId < 0) return;
    for (;;) {
        unsigned i = homeSlot(noteId);
        for (unsigned n = 0; n < kSlots; ++n, i = next(i)) {
            Slot& s = slots[i];
            if (s.inUse && s.noteId != noteId) continue;
            // A repeated id overwrites its own slot with a new stamp, so the count stays.
            if (!s.inUse) ++liveCount;
            s = Slot{noteId, ++sequence, pitch, channel, 1};
            return;
        }
        // Reached only with 256 other ids in use; the next round finds the freed slot.
        remove(static_cast<unsigned>(oldest(true, 0, 0)));
    }
}

void NoteIds::noteOff(int32_t noteId, uint8_t pitch, uint8_t channel) {
    const int found = findIndex(noteId);
    if (found >= 0) {
        remove(static_cast<unsigned>(found));
        return;
    }
    const int old = oldest(pitch == kAnyPitch && channel == kAnyPitch, pitch, channel);
    if (old >= 0) remove(static_cast<unsigned>(old));
}

const NoteIds::Slot* NoteIds::find(int32_t noteId) const {
    const int i = findIndex(noteId);
    return i < 0 ? nullptr : &slots[i];
}

void NoteIds::clear() {
    for (Slot& s : slots)
        s.inUse = 0;
    liveCount = 0;
}

int NoteIds::findIndex(int32_t noteId) const {
    if (noteId < 0) return -1;
    unsigned i = homeSlot(noteId);
    for (unsigned n = 0; n < kSlots && slots[i].inUse; ++n, i = next(i))
        if (slots[i].noteId == noteId) return static_cast<int>(i);
    return -1;
}

// The entry written longest ago (lowest slot on a tie), of all or of one
// pitch and channel; -1 when there is none.
int NoteIds::oldest(bool any, uint8_t pitch, uint8_t channel) const {
    int best = -1;
    uint32_t bestAge = 0;
    for (unsigned i = 0; i < kSlots; ++i) {
        const Slot& s = slots[i];
        if (!s.inUse || (!any && (s.pitch != pitch || s.channel != channel))) continue;
        // Unsigned subtraction keeps ages right after sequence wraps: 2 - 0xFFFFFFFF is 3.
        const uint32_t age = sequence - s.stamp;
        if (best < 0 || age > bestAge) {
            best = static_cast<int>(i);
            bestAge = age;
        }
    }
    return best;
}

void NoteIds::remove(unsigned freed) {
    slots[freed].inUse = 0;
    --liveCount;
    for (unsigned i = next(freed); slots[i].inUse && i != freed; i = next(i)) {
        // An entry whose home lies after the gap is still reachable and stays; with slot 10 freed,
        // an entry in 11 with home 10 moves back.
        if (between(freed, homeSlot(slots[i].noteId), i)) continue;
        slots[freed] = slots[i];
        slots[i].inUse = 0;
        freed = i;
    }
}

} // namespace zra::vst3ne
