#pragma once

#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace zra {
struct MidiBuffer;
}

namespace zr {

// The note a note message turns on or off, as channel * 128 + key, or -1
// for any other message (a note-on of velocity 0 turns its note off).
int midiNoteChange(const uint8_t* bytes, uint32_t length, bool& on);

// The keys a player holds down, as its MIDI input says, kept apart from
// what a block was told: every message counts, also one that never reached
// a block. Followed by the one thread that reads the input, asked by the
// audio thread at any time; neither side waits.
class MidiKeysDown {
public:
    void follow(const uint8_t* bytes, uint32_t length);
    bool isDown(size_t note) const;

private:
    static constexpr size_t kWords = 16 * 128 / 64;
    std::atomic<uint64_t> words[kWords] = {};
};

// The notes a MIDI input started and has not ended yet, per channel. The
// audio thread's own: it follows each message it passes on and can end the
// held notes at once, with no allocation.
class HeldMidiNotes {
public:
    // Follows one complete message (a note-on of velocity 0 ends its note).
    void follow(const uint8_t* bytes, uint32_t length);
    // Appends a note-off at offset 0 for every held note and forgets them.
    void endAllInto(zra::MidiBuffer& buffer);
    // The same, at `offset`, for the held notes `player` no longer holds
    // down; false when one did not fit (it stays held for the next block).
    bool endReleasedInto(zra::MidiBuffer& buffer, const MidiKeysDown& player, uint32_t offset);
    bool any() const { return held_.any(); }

private:
    template <typename Ends> bool endInto(zra::MidiBuffer& buffer, uint32_t offset, Ends&& ends);

    std::bitset<16 * 128> held_;
};

} // namespace zr
