#pragma once

#include <cstdint>

namespace zra {

// One timed event of a block. The instance fills an array of these sorted by
// sampleOffset before each block; MIDI note on with velocity 0 arrives as
// kNoteOff.
struct NoteEvent {
    enum Kind : uint8_t {
        kNoteOn = 0,
        kNoteOff = 1,
        kControlChange = 2,
        kPitchBend = 3,
        kChannelPressure = 4,
        kPolyPressure = 5,
        kProgramChange = 6,
        kNotePitch = 7,
        kNoteTimbre = 8,
        kNoteVolume = 9,
        kNotePan = 10,
        kNotePitchBend = 11,
    };

    uint32_t sampleOffset = 0;  // host frame within the block
    uint8_t kind = kNoteOn;
    uint8_t number = 0;  // note, controller or program
    uint8_t channel = 0; // 0-15
    uint8_t reserved = 0;
    float value = 0.0f;  // velocity 0..1, controller 0..1, bend -1..1, ...
};

} // namespace zra
