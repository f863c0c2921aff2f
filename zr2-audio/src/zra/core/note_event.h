#pragma once

#include <cstdint>

namespace zra {

// One timed event of a block. The instance fills an array of these sorted by
// sampleOffset before each block; MIDI note on with velocity 0 arrives as
// NoteOff.
struct NoteEvent {
    enum Kind : uint8_t {
        NoteOn = 0,
        NoteOff = 1,
        ControlChange = 2,
        PitchBend = 3,
        ChannelPressure = 4,
        PolyPressure = 5,
        ProgramChange = 6,
        NotePitch = 7,
        NoteTimbre = 8,
        NoteVolume = 9,
        NotePan = 10,
        NotePitchBend = 11,
    };

    uint32_t sampleOffset = 0;  // host frame within the block
    uint8_t kind = NoteOn;
    uint8_t number = 0;  // note, controller or program
    uint8_t channel = 0; // 0-15
    uint8_t reserved = 0;
    float value = 0.0f;  // velocity 0..1, controller 0..1, bend -1..1, ...
};

} // namespace zra
