#pragma once

#include <cstdint>

namespace zr {

// Tells when the MIDI input's client has stopped running while the sound
// plays: a JACK server was seen to leave one client of a program waiting for
// ever while it ran the others, and every note was lost without a word.
// Fed on the audio thread with each block the sound plays and the cycles the
// input's client has run so far; it only counts.
class MidiInputWatch {
public:
    // The sound that may play without a cycle of the input's client.
    static constexpr uint32_t kStallSeconds = 2;

    // True once for each stall: at the first block that finds the open input
    // without a cycle for kStallSeconds of sound at `sampleRate`.
    bool onBlock(uint32_t frames, uint32_t sampleRate, uint32_t inputCycles, bool inputOpen);

private:
    uint32_t lastCycles = 0;
    uint64_t framesWithout = 0;
    bool told = false;
};

} // namespace zr
