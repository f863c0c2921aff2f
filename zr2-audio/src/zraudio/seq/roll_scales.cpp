/*
 * Holds the scale table and the arithmetic on 12-bit pitch-class masks. Table masks count from the
 * scale's root; rollScaleMask turns them to absolute pitch classes, the form that snapKeyToScale
 * and scoreScale test keys against. detectScale goes the other way, scoring the table's scales at
 * all twelve roots against the notes in the model.
 */
#include "zraudio/seq/roll_scales.h"

#include "zraudio/seq/piano_roll_model.h"

#include <algorithm>

namespace zr::seq {
namespace {

// Bit n stands for n semitones above the root: 0xAB5 has bits 0, 2, 4, 5, 7, 9 and 11. Scales are
// known by their index here, and Chromatic must stay last because detectScale leaves out the final
// entry.
const RollScale kScales[] = {
    {"Major (Ionian)", 0xAB5},
    {"Major Bebop", 0xBB5},
    {"Major Hexatonic", 0x2B5},
    {"Major Pentatonic", 0x295},
    {"Major Persian", 0x973},
    {"Minor Harmonic", 0x9AD},
    {"Minor Hungarian", 0x9CD},
    {"Minor Melodic", 0xAAD},
    {"Minor Natural (Aeolian)", 0x5AD},
    {"Minor Neapolitan", 0x9AB},
    {"Minor Pentatonic", 0x4A9},
    {"Dorian", 0x6AD},
    {"Phrygian", 0x5AB},
    {"Lydian", 0xAD5},
    {"Mixolydian", 0x6B5},
    {"Locrian", 0x56B},
    {"Blues", 0x4E9},
    {"Whole Tone", 0x555},
    {"Diminished", 0xB6D},
    {"Chromatic", 0xFFF},
};
constexpr int kScaleCount = int(sizeof(kScales) / sizeof(kScales[0]));

const char* const kPitchNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// key must not be negative, or the shift count would be too.
bool inMask(int key, uint16_t mask) { return (mask >> (key % 12)) & 1; }

// Detection weights: a scale tone that is not played costs a little, a
// played note outside the scale twice its weight, a played root earns a bonus.
constexpr double kAbsentToneCost = -0.35;
constexpr double kOutsideFactor = -2.0;
constexpr double kRootBonus = 0.25;

// With C, E and G at weight 2 each, C major scores 0.5 + 6 - 4 * 0.35 = 5.1, while C major
// pentatonic, with two unplayed tones, gets 5.8. The cost of absent tones thus favours the tighter
// fit.
double scoreScale(const double* weight, uint16_t mask, int root) {
    double score = kRootBonus * weight[root];
    for (int k = 0; k < 12; ++k) {
        if (inMask(k, mask))
            score += weight[k] > 0 ? weight[k] : kAbsentToneCost;
        else
            score += kOutsideFactor * weight[k];
    }
    return score;
}

} // namespace

int numRollScales() { return kScaleCount; }

const RollScale& rollScale(int i) { return kScales[std::clamp(i, 0, kScaleCount - 1)]; }

uint16_t rollScaleMask(int root, int scale) {
    if (scale < 0 || scale >= kScaleCount)
        return kAllPitchClasses;
    int r = ((root % 12) + 12) % 12;
    unsigned mask = kScales[scale].mask;
    // A rotation within 12 bits: bits pushed past B come back in at C. Major on root 7 turns 0xAB5
    // into 0xAD5.
    return uint16_t(((mask << r) | (mask >> (12 - r))) & kAllPitchClasses);
}

int scaleIntervals(uint16_t mask, int* out) {
    int count = 0;
    for (int k = 0; k < 12; ++k)
        if ((mask >> k) & 1)
            out[count++] = k;
    return count;
}

int snapKeyToScale(int key, uint16_t mask, int direction) {
    if ((mask & kAllPitchClasses) == 0)
        return key;
    const int top = kRollKeyCount - 1;
    // Distance 0 comes first, so a key already in the mask is returned as it is. In C major, key
    // 61 lies between 60 and 62, and direction settles it.
    for (int d = 0; d < 12; ++d) {
        int up = key + d, down = key - d;
        bool upOk = up <= top && up >= 0 && inMask(up, mask);
        bool downOk = down >= 0 && down <= top && inMask(down, mask);
        if (upOk && downOk)
            return direction < 0 ? down : up;
        if (upOk)
            return up;
        if (downOk)
            return down;
    }
    // Reached when no fitting key within reach lies on the roll; the caller gets its own key back,
    // unsnapped.
    return key;
}

bool detectScale(const PianoRollModel& model, int& root, int& scale) {
    double weight[12] = {};
    bool all = model.selectedCount == 0;
    for (const RollNote& n : model.notes)
        if ((all || n.isSelected()) && !(n.flags & RollNote::Slide))
            weight[n.key % 12] += double(n.len) / double(kQuarterNoteTicks) + 1;
    // On this return root and scale keep the caller's values.
    if (std::count_if(weight, weight + 12, [](double w) { return w > 0; }) < 3)
        return false;

    double best = -1e30;
    // Chromatic, the last scale, would always fit and is never the answer.
    for (int s = 0; s < kScaleCount - 1; ++s) {
        for (int r = 0; r < 12; ++r) {
            double score = scoreScale(weight, rollScaleMask(r, s), r);
            // The margin keeps rounding noise from deciding a tie, so the earlier scale, then the
            // lower root, wins. C major and A natural minor share one mask; the root bonus tells
            // them apart.
            if (score > best + 1e-9) {
                best = score;
                root = r;
                scale = s;
            }
        }
    }
    return true;
}

const char* pitchClassName(int pitchClass) { return kPitchNames[((pitchClass % 12) + 12) % 12]; }

} // namespace zr::seq
