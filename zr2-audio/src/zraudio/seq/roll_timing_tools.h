#pragma once

#include "zraudio/seq/roll_tool_support.h"

namespace zr::seq {

// The timing tools rewrite the target notes in place as one undo step, or,
// inside a gesture, as a preview that starts again from the gesture's base.

struct QuantizeParams {
    enum Mode : uint8_t { QuantizeDuration, QuantizeEnd, LeaveDuration, LeaveEnd };
    float startStrength = 1;
    // Catch window; 1 moves every note.
    float sensitivity = 1;
    float durationStrength = 1;
    uint8_t mode = QuantizeEnd;
    // Delay of odd grid lines as a fraction of half a step.
    float swing = 0;
    LevelMix levels;
    PatternScore pattern;
};

struct ChopParams {
    // The piece unit is the grid times 2^timeShift.
    int32_t timeShift = 0;
    // Chop on multiples of the unit rather than from each note's start.
    uint8_t absolutePattern = 1;
    uint8_t groupNotes = 0;
    LevelMix levels;
    PatternScore pattern;
};

struct ArpParams {
    enum Order : uint8_t { Normal, Flipped, Alternate };
    enum Sync : uint8_t { SyncTime, SyncBlock, SyncChord };
    uint8_t pattern = Normal;
    // -3..3: the step is the grid /8, /4, /2, x1, x2, x3, x4.
    int32_t timeShift = 0;
    // Octaves per sweep, 1..8.
    int32_t range = 2;
    uint8_t rangePattern = Normal;
    uint8_t sync = SyncBlock;
    // Produced length as a fraction of the piece, 0.02..1.
    float gate = 1;
    uint8_t groupNotes = 0;
    LevelMix levels;
    PatternScore score;
};

struct StrumParams {
    uint8_t startEnabled = 1;
    // Spread of starts in units; the sign sets the direction.
    float startStrength = 0.25f;
    float startTension = 0;
    float velocityStrength = 0;
    float velocityTension = 0;
    uint8_t preserveEnd = 0;
    // Centre the spread on the unshifted start.
    uint8_t triggerAhead = 0;
    uint8_t endEnabled = 0;
    float endStrength = 0;
    float endTension = 0;
    uint8_t chopChords = 0;
    uint8_t alternateDirection = 0;
};

struct FlamParams {
    // Grace spacing as a fraction of the time base.
    float time = 0.25f;
    // The time base is the absolute base rather than the sixteenth.
    uint8_t absolute = 0;
    // Graces before the note; else the note is pushed later.
    uint8_t before = 1;
    float velocity = 0.5f;
    uint8_t groupNotes = 0;
    int32_t count = 1;
};

void toolQuantize(PianoRollModel& model, const QuantizeParams& params, Tick grid);
void toolChop(PianoRollModel& model, const ChopParams& params, Tick grid);
void toolArpeggiate(PianoRollModel& model, const ArpParams& params, Tick grid);
// unit: the length a strength of 1 stands for (the panel passes a quarter).
void toolStrum(PianoRollModel& model, const StrumParams& params, Tick unit);
// absoluteBase: ticks of 100 ms at the current tempo.
void toolFlam(PianoRollModel& model, const FlamParams& params, Tick sixteenth, Tick absoluteBase);

// The passes without the undo frame, shared with the generators.
void quantizeApply(PianoRollModel& model, const QuantizeParams& params, Tick grid);
void arpApply(PianoRollModel& model, const ArpParams& params, Tick grid);
// Ends each target note where the next later target starts.
void chopHeldChords(std::vector<RollNote>& notes, const PianoRollModel& model);

} // namespace zr::seq
