/*
 * Gives each channel and key one index and keeps two records by it. One is a set of atomic words
 * that one thread writes while another reads; the other is a plain bitset, from which note-offs
 * are made for every held note or just those the first record shows as up.
 */
#include "zra/formats/standalone/held_midi_notes.h"

#include "zra/core/midi_buffer.h"

namespace zr {

// Channel 3, key 60 (0x93 0x3C) gives 3 * 128 + 60 = 444. `on` is written only when a note is
// returned.
int midiNoteChange(const uint8_t* bytes, uint32_t length, bool& on) {
    if (length < 3) return -1;
    const uint8_t kind = bytes[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90) return -1;
    on = kind == 0x90 && bytes[2] != 0;
    return (bytes[0] & 0x0F) * 128 + (bytes[1] & 0x7F);
}

// One writer: a plain load and store keep each word whole for the reader.
void MidiKeysDown::follow(const uint8_t* bytes, uint32_t length) {
    bool on = false;
    const int note = midiNoteChange(bytes, length, on);
    if (note < 0) return;
    std::atomic<uint64_t>& word = words[size_t(note) / 64];
    // Note 444 is bit 60 of word 6.
    const uint64_t bit = uint64_t(1) << (note % 64);
    const uint64_t was = word.load(std::memory_order_relaxed);
    word.store(on ? was | bit : was & ~bit, std::memory_order_relaxed);
}

bool MidiKeysDown::isDown(size_t note) const {
    return (words[note / 64].load(std::memory_order_relaxed) >> (note % 64) & 1) != 0;
}

void HeldMidiNotes::follow(const uint8_t* bytes, uint32_t length) {
    bool on = false;
    const int note = midiNoteChange(bytes, length, on);
    if (note >= 0) held_[size_t(note)] = on;
}

template <typename Ends> bool HeldMidiNotes::endInto(zra::MidiBuffer& buffer, uint32_t offset, Ends&& ends) {
    for (size_t at = 0; at < held_.size() && held_.any(); ++at) {
        if (!held_[at] || !ends(at)) continue;
        const uint8_t off[3] = {uint8_t(0x80 | (at / 128)), uint8_t(at % 128), 0};
        // One that does not fit stays held for the next block.
        if (buffer.count >= zra::MidiBuffer::kMaxMessages || zra::MidiBuffer::kMaxBytes - buffer.bytesUsed < 3)
            return false;
        buffer.append(offset, off, 3);
        // Cleared only once its note-off is in the buffer, so a false return leaves this note and
        // the later ones held.
        held_[at] = false;
    }
    return true;
}

void HeldMidiNotes::endAllInto(zra::MidiBuffer& buffer) {
    endInto(buffer, 0, [](size_t) { return true; });
}

bool HeldMidiNotes::endReleasedInto(zra::MidiBuffer& buffer, const MidiKeysDown& player, uint32_t offset) {
    return endInto(buffer, offset, [&](size_t note) { return !player.isDown(note); });
}

} // namespace zr
