#pragma once

#include "zraudio/seq/roll_shaping_tools.h"
#include "zraudio/seq/roll_timing_tools.h"

namespace zr::seq {

// A generated riff: up to eight stages, each one of the tools' passes.
struct RiffParams {
    uint8_t progressionOn = 1;
    // The note pattern and levels; its key and scale also serve the chords.
    RandomizeParams random;
    uint8_t chordsOn = 0;
    // Notes per chord, 2..5.
    int32_t chordSize = 3;
    uint8_t arpOn = 0;
    ArpParams arp;
    uint8_t mirrorOn = 0;
    FlipParams flip;
    uint8_t levelsOn = 0;
    uint8_t articulationOn = 0;
    ArticulateParams articulate;
    uint8_t grooveOn = 0;
    QuantizeParams quantize;
    uint8_t fitOn = 0;
    LimitParams limit;
    // Stages numbered above this are skipped.
    int32_t previewUpToStep = 8;
    // Work on the notes there are instead of a new progression.
    uint8_t workOnExisting = 0;
    int32_t lengthBars = 4;
};

struct ChordProgressionParams {
    enum Voicing : int32_t { Block, Open, Octave, Stacked };
    int32_t count = 4;
    int32_t octave = 4;
    Tick chordLength = kWholeNoteTicks;
    int32_t key = 0;
    int32_t scale = 0;
    // Chance of leaving the stock progression for a random degree.
    float adventurous = 0.25f;
    // Adds the root an octave below.
    uint8_t bassNote = 1;
    int32_t voicing = Block;
    uint32_t seed = 1;
};

void toolRiff(PianoRollModel& model, const RiffParams& params, Tick grid, const RollNote& templateNote);
void toolChordProgression(PianoRollModel& model, const ChordProgressionParams& params, Tick start,
                          const RollNote& templateNote);

} // namespace zr::seq
