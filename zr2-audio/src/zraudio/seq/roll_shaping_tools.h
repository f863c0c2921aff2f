#pragma once

#include "zraudio/seq/roll_tool_support.h"

namespace zr::seq {

// The shaping tools follow the timing tools' frame: one undo step, or a
// preview from the gesture's base.

struct ClawParams {
    // One cycle, cut into trashEvery slots of which one is removed.
    Tick period = kQuarterNoteTicks;
    int32_t trashEvery = 4;
    // Which slot goes: -1 the first, +1 the last.
    float timeDist = 0;
    // Drop notes left shorter than a 128th.
    uint8_t removeShort = 1;
    // Stretch what is left back over the whole cycle.
    uint8_t stretch = 0;
};

struct LimitParams {
    enum Snap : uint8_t { Above, Under, Alternate };
    int32_t key = 0;
    // A scale index; any other value allows every pitch class.
    int32_t scale = -1;
    uint8_t snap = Above;
    // Fold every key into the lowest octave of the range.
    uint8_t wrapToBottom = 0;
    int32_t rangeLow = 48;
    int32_t rangeHigh = 79;
    int32_t transpose = 0;
};

struct FlipParams {
    uint8_t horizontal = 1;
    uint8_t preserveStartTimes = 0;
    uint8_t vertical = 0;
};

struct RandomizeParams {
    uint8_t patternEnabled = 1;
    // The pitch pool: range octaves of the scale from octave up.
    int32_t octave = 4;
    int32_t range = 3;
    int32_t key = 0;
    int32_t scale = 0;
    // Note length in grid steps, varied by up to variation of itself.
    int32_t length = 1;
    float variation = 0;
    // Chance that a grid step starts notes, and how many start there.
    float population = 0.5f;
    int32_t stack = 1;
    uint8_t randomPortamento = 0;
    uint8_t glueSameNotes = 0;
    uint32_t seed = 1;
    uint8_t levelsEnabled = 0;
    // Pan, velocity, release, cutoff, resonance, fine pitch.
    float amounts[6] = {};
    uint8_t resetFirst = 0;
    uint8_t bipolar = 0;
    uint32_t levelsSeed = 1;
};

struct ScaleLevelsParams {
    float center = 0;
    float tension = 0;
    float multiply = 1;
    float offset = 0;
};

struct LfoParams {
    enum Shape : uint8_t { Sine, Triangle, Square };
    float startValue = 0.5f;
    float startRange = 0.5f;
    // Cycles per bar.
    float startSpeed = 1;
    uint8_t endEnabled = 0;
    float endValue = 0.5f;
    float endRange = 0.5f;
    float endSpeed = 1;
    uint8_t logSpeed = 0;
    uint8_t shape = Sine;
    // In cycles.
    float phase = 0;
};

struct ArticulateParams {
    // New length as a fraction of the room up to the next start.
    float multiply = 1;
    Tick gap = 0;
    float variation = 0;
    uint32_t seed = 1;
    uint8_t chopChords = 0;
    // Measure from each note's own length.
    uint8_t useLengths = 0;
    // Only selected notes count as next starts.
    uint8_t onlyWithSelection = 0;
};

void toolClaw(PianoRollModel& model, const ClawParams& params);
void toolLimit(PianoRollModel& model, const LimitParams& params);
void toolFlip(PianoRollModel& model, const FlipParams& params);
// Fills [rangeStart, rangeEnd) with random notes made from templateNote, and
// or randomises levels.
void toolRandomize(PianoRollModel& model, const RandomizeParams& params, Tick grid, Tick rangeStart, Tick rangeEnd,
                   const RollNote& templateNote);
void toolScaleLevels(PianoRollModel& model, const ScaleLevelsParams& params, NoteProp prop);
// Events in [rangeStart, rangeEnd), or all when the range is empty. The
// caller restores the lane before each preview.
void toolScaleLevelsLane(PianoRollModel& model, const ScaleLevelsParams& params, int lane, Tick rangeStart,
                         Tick rangeEnd);
// Writes an LFO into [rangeStart, rangeEnd) of the lane, one event per step.
void toolLfo(PianoRollModel& model, const LfoParams& params, int lane, Tick rangeStart, Tick rangeEnd, Tick step,
             Tick barTicks);
void toolArticulate(PianoRollModel& model, const ArticulateParams& params);
// Joins touching or overlapping notes of one key and colour.
void toolGlue(PianoRollModel& model);
// Rotates the targets' starts within the whole bars they cover.
void toolRotate(PianoRollModel& model, Tick amount);
// Keeps only the selection, moved to start at 0.
void toolTrimSelection(PianoRollModel& model);
// Splits notes at at and inserts space there, as one step.
void toolSliceInsertSpace(PianoRollModel& model, Tick at, Tick length);

float scaleLevel(float value, const ScaleLevelsParams& params);
// -1..1 over one cycle of phase.
float lfoShape(LfoParams::Shape shape, double phase);

// The passes without the undo frame, shared with the generators.
void limitApply(PianoRollModel& model, const LimitParams& params);
void flipApply(PianoRollModel& model, const FlipParams& params);
void randomizeApply(PianoRollModel& model, const RandomizeParams& params, Tick grid, Tick rangeStart, Tick rangeEnd,
                    const RollNote& templateNote);
void articulateApply(PianoRollModel& model, const ArticulateParams& params);

} // namespace zr::seq
