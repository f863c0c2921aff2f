#pragma once

#include "zraudio/seq/roll_note.h"

#include <vector>

namespace zr::seq {

class PianoRollModel;

// How far each level of a produced note is pulled toward its pattern note (0..1).
struct LevelMix {
    float pan = 0, velocity = 0, release = 0, cutoff = 0, resonance = 0, finePitch = 0;
};

// A caller's rhythm pattern, positions relative to its start (not owned).
// Colour 12 notes only mark the length; length < 1 asks for it to be derived.
struct PatternScore {
    const RollNote* notes = nullptr;
    int32_t count = 0;
    Tick length = 0;

    bool present() const { return notes && count > 0; }
    const RollNote* begin() const { return notes; }
    const RollNote* end() const { return notes + (present() ? count : 0); }
};

inline constexpr uint8_t kPatternLengthColor = 12;

// The note that fills pattern pieces with no pattern note behind them.
inline RollNote defaultToolNote() { return defaultRollNote(); }
// Blends the levels of note toward those of source.
void mixLevels(RollNote& note, const RollNote& source, const LevelMix& mix);
// The given length, else the end of the first length marker, else the last
// note end rounded up to whole bars of the first signature.
Tick patternLength(const PatternScore& pattern, const PianoRollModel& model);

// Rising keys; equal keys keep their order under a stable sort.
inline bool keyLess(const RollNote* a, const RollNote* b) { return a->key < b->key; }
// The target notes, in model order.
std::vector<RollNote*> targetNotes(PianoRollModel& model);

inline Tick floorDivTicks(Tick a, Tick b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

} // namespace zr::seq
