#pragma once

#include <cstdint>

namespace zr::seq {

class PianoRollModel;

// A scale as a 12-bit mask of semitones above its root (bit 0 = the root).
struct RollScale {
    const char* name;
    uint16_t mask;
};

inline constexpr uint16_t kAllPitchClasses = 0xFFF;

int numRollScales();
// i is clamped to the table.
const RollScale& rollScale(int i);
// The scale's mask turned to absolute pitch classes (bit 0 = C); every
// pitch class for an unknown scale.
uint16_t rollScaleMask(int root, int scale);
// The set bits of mask, ascending, into out (room for 12); returns the count.
int scaleIntervals(uint16_t mask, int* out);
// The nearest key whose pitch class is in mask, searching up to 11
// semitones each way; ties go down when direction < 0, else up.
int snapKeyToScale(int key, uint16_t mask, int direction);
// Guesses root and scale from the target notes, weighting each pitch class
// by how long it sounds; false with fewer than three pitch classes.
bool detectScale(const PianoRollModel& model, int& root, int& scale);

// "C", "C#", ... for pitch class 0..11.
const char* pitchClassName(int pitchClass);

} // namespace zr::seq
