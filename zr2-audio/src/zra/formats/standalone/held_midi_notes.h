#pragma once

#include <bitset>
#include <cstdint>

namespace zra {
struct MidiBuffer;
}

namespace zr {

// The notes a MIDI input started and has not ended yet, per channel. The
// audio thread's own: it follows each message it passes on and can end the
// held notes at once, with no allocation.
class HeldMidiNotes {
public:
    // Follows one complete message (a note-on of velocity 0 ends its note).
    void follow(const uint8_t* bytes, uint32_t length);
    // Appends a note-off at offset 0 for every held note and forgets them.
    void endAllInto(zra::MidiBuffer& buffer);
    bool any() const { return held_.any(); }

private:
    std::bitset<16 * 128> held_;
};

} // namespace zr
