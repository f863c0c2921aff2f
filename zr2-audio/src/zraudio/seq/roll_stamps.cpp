/*
 * Places chords, scale runs, rhythms and slides as notes, and names the chord of a selection.
 * Stamp indices run through the fixed table first and then through one run per entry of the scale
 * table. applyStamp and applyAutoChord both open a preview edit, copy the pen through stampNote,
 * drop keys outside the roll and commit. describeChord reads the same fixed table backwards, from
 * sounding pitch classes to a name.
 */
#include "zraudio/seq/roll_stamps.h"

#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_scales.h"

#include <algorithm>
#include <cstdio>

namespace zr::seq {
namespace {

constexpr int kFixedStamps = 42;
// The 20 must equal numRollScales(): scaleStamps fills one entry per scale into an array of this
// size.
constexpr int kStampCount = kFixedStamps + 20;

// A stamp's index is its position, so inserting an entry shifts the later ones and the scale runs.
// The number of rows must match kFixedStamps. Rhythm rows leave the semitones at 0 and so repeat
// the clicked key.
const RollStamp kFixed[kFixedStamps] = {
    {"Major", RollStamp::Chord, 3, {0, 4, 7}, {}, 0},
    {"Minor", RollStamp::Chord, 3, {0, 3, 7}, {}, 0},
    {"Diminished", RollStamp::Chord, 3, {0, 3, 6}, {}, 0},
    {"Augmented", RollStamp::Chord, 3, {0, 4, 8}, {}, 0},
    {"Sus2", RollStamp::Chord, 3, {0, 2, 7}, {}, 0},
    {"Sus4", RollStamp::Chord, 3, {0, 5, 7}, {}, 0},
    {"Major 6", RollStamp::Chord, 4, {0, 4, 7, 9}, {}, 0},
    {"Minor 6", RollStamp::Chord, 4, {0, 3, 7, 9}, {}, 0},
    {"Dominant 7", RollStamp::Chord, 4, {0, 4, 7, 10}, {}, 0},
    {"Major 7", RollStamp::Chord, 4, {0, 4, 7, 11}, {}, 0},
    {"Minor 7", RollStamp::Chord, 4, {0, 3, 7, 10}, {}, 0},
    {"Power (5th)", RollStamp::Chord, 2, {0, 7}, {}, 0},
    {"Octave", RollStamp::Chord, 2, {0, 12}, {}, 0},
    {"Minor Major 7", RollStamp::ChordAdvanced, 4, {0, 3, 7, 11}, {}, 0},
    {"Diminished 7", RollStamp::ChordAdvanced, 4, {0, 3, 6, 9}, {}, 0},
    {"Half-diminished 7", RollStamp::ChordAdvanced, 4, {0, 3, 6, 10}, {}, 0},
    {"Augmented 7", RollStamp::ChordAdvanced, 4, {0, 4, 8, 10}, {}, 0},
    {"7 Sus4", RollStamp::ChordAdvanced, 4, {0, 5, 7, 10}, {}, 0},
    {"7 Flat 5", RollStamp::ChordAdvanced, 4, {0, 4, 6, 10}, {}, 0},
    {"7 Flat 9", RollStamp::ChordAdvanced, 5, {0, 4, 7, 10, 13}, {}, 0},
    {"7 Sharp 9", RollStamp::ChordAdvanced, 5, {0, 4, 7, 10, 15}, {}, 0},
    {"Add 9", RollStamp::ChordAdvanced, 4, {0, 4, 7, 14}, {}, 0},
    {"Minor Add 9", RollStamp::ChordAdvanced, 4, {0, 3, 7, 14}, {}, 0},
    {"6/9", RollStamp::ChordAdvanced, 5, {0, 4, 7, 9, 14}, {}, 0},
    {"Dominant 9", RollStamp::ChordAdvanced, 5, {0, 4, 7, 10, 14}, {}, 0},
    {"Major 9", RollStamp::ChordAdvanced, 5, {0, 4, 7, 11, 14}, {}, 0},
    {"Minor 9", RollStamp::ChordAdvanced, 5, {0, 3, 7, 10, 14}, {}, 0},
    {"Dominant 11", RollStamp::ChordAdvanced, 6, {0, 4, 7, 10, 14, 17}, {}, 0},
    {"Minor 11", RollStamp::ChordAdvanced, 6, {0, 3, 7, 10, 14, 17}, {}, 0},
    {"Dominant 13", RollStamp::ChordAdvanced, 6, {0, 4, 7, 10, 14, 21}, {}, 0},
    {"Major 13", RollStamp::ChordAdvanced, 6, {0, 4, 7, 11, 14, 21}, {}, 0},
    {"Four on the floor", RollStamp::Rhythm, 4, {}, {0, 4, 8, 12}, 0},
    {"Backbeat", RollStamp::Rhythm, 2, {}, {4, 12}, 0},
    {"Offbeats", RollStamp::Rhythm, 4, {}, {2, 6, 10, 14}, 0},
    {"Eighths", RollStamp::Rhythm, 8, {}, {0, 2, 4, 6, 8, 10, 12, 14}, 0},
    {"Tresillo", RollStamp::Rhythm, 3, {}, {0, 3, 6}, 0},
    {"Son clave", RollStamp::Rhythm, 5, {}, {0, 3, 6, 10, 12}, 0},
    {"Rumba clave", RollStamp::Rhythm, 5, {}, {0, 3, 7, 10, 12}, 0},
    {"Gallop", RollStamp::Rhythm, 9, {}, {0, 2, 3, 4, 6, 7, 8, 10, 11}, 0},
    {"Slide up", RollStamp::Special, 2, {0, 12}, {}, 2},
    {"Slide down", RollStamp::Special, 2, {0, -12}, {}, 2},
    {"Slide up a fifth", RollStamp::Special, 2, {0, 7}, {}, 2},
};

// The scale runs, made from the scale table on first use (UI thread only).
const RollStamp* scaleStamps() {
    static RollStamp table[kStampCount - kFixedStamps];
    static bool built = false;
    if (!built) {
        for (int s = 0; s < numRollScales(); ++s) {
            RollStamp& st = table[s];
            st = {rollScale(s).name, RollStamp::Scale, 0, {}, {}, 0};
            int intervals[12];
            st.count = uint8_t(scaleIntervals(rollScale(s).mask, intervals));
            for (int i = 0; i < st.count; ++i) {
                st.semitones[i] = int8_t(intervals[i]);
                // One step per note, so the run climbs the scale evenly from the clicked key.
                st.steps[i] = uint8_t(i);
            }
        }
        built = true;
    }
    return table;
}

bool validKey(int key) { return key >= 0 && key < kRollKeyCount; }

// Everything not set here, such as the levels, comes from the pen. The key must already lie on the
// roll, as it is narrowed to 8 bits. The copy is unselected even when the pen is selected.
RollNote stampNote(PianoRollModel& model, const RollNote& pen, uint16_t group, int key, Tick at, Tick len) {
    RollNote n = pen;
    n.id = model.nextId++;
    n.group = group;
    n.key = uint8_t(key);
    n.pos = at;
    n.len = len;
    n.setFlag(RollNote::Selected, false);
    return n;
}

// Rounds towards minus infinity where plain division rounds towards zero: -1 by 7 gives -1, not 0.
// b must be positive.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Folds the chord into one octave: Add 9 on C, with offsets 0, 4, 7 and 14, sets bits 0, 4, 7 and
// 2. Octave and order are lost, so inversions of a chord give the same set.
uint16_t pitchClassSet(const RollStamp& stamp, int root) {
    uint16_t set = 0;
    for (int i = 0; i < stamp.count; ++i)
        set |= uint16_t(1u << (((root + stamp.semitones[i]) % 12 + 12) % 12));
    return set;
}

} // namespace

int numRollStamps() { return kStampCount; }

const RollStamp& rollStamp(int i) {
    i = std::clamp(i, 0, kStampCount - 1);
    return i < kFixedStamps ? kFixed[i] : scaleStamps()[i - kFixedStamps];
}

int applyStamp(PianoRollModel& model, int stamp, int key, Tick at, Tick len, Tick step, const RollNote& pen,
               uint16_t scaleMask, bool newGroup) {
    const RollStamp& st = rollStamp(stamp);
    model.beginPreviewEdit("Stamp");
    uint16_t group = newGroup ? model.newGroup() : 0;
    // An empty or a full mask would leave keys as they are, so the snapping is skipped.
    bool snap = (scaleMask & kAllPitchClasses) != 0 && (scaleMask & kAllPitchClasses) != kAllPitchClasses;
    int added = 0;
    for (int i = 0; i < st.count; ++i) {
        int k = key + st.semitones[i];
        // The test comes before snapping, so a note that falls off the roll is dropped and not
        // pulled back to its edge.
        if (!validKey(k))
            continue;
        if (snap)
            k = snapKeyToScale(k, scaleMask, st.semitones[i]);
        RollNote n = stampNote(model, pen, group, k, at + st.steps[i] * step, len);
        // The pen's own Slide flag is cleared, so that slideMask alone decides.
        n.setFlag(RollNote::Slide, false);
        if ((st.slideMask >> i) & 1) {
            n.setFlag(RollNote::Slide, true);
            // The note starts at the middle of the cell, whatever its steps entry says.
            // Subtracting the half keeps odd lengths whole: 25 splits into 12 before the slide and
            // 13 for it.
            n.pos = at + len / 2;
            n.len = len - len / 2;
        }
        model.notes.push_back(n);
        ++added;
    }
    model.commit();
    return added;
}

// Works in scale degrees counted across octaves, so that stacking is plain addition. In C major,
// key 64 is degree 2 of octave 5, or 2 + 7 * 5 = 37. Upwards, degrees 37, 39 and 41 give keys 64,
// 67 and 71; with topDown, 37, 35 and 33 give 64, 60 and 57.
int applyAutoChord(PianoRollModel& model, int key, Tick at, Tick len, const RollNote& pen, int root, int scale,
                   bool topDown) {
    // An unknown scale falls back to the first table entry, unlike in rollScaleMask, where it
    // means all pitch classes.
    if (scale < 0 || scale >= numRollScales())
        scale = 0;
    int intervals[12];
    int n = scaleIntervals(rollScale(scale).mask, intervals);
    int r = ((root % 12) + 12) % 12;
    int snapped = snapKeyToScale(key, rollScaleMask(r, scale), topDown ? -1 : 1);

    int g = snapped - r;
    // The distance is negative for keys below the root's lowest octave: root 7 and key 2 give -5,
    // which is octave -1 and interval 7.
    int octave = floorDiv(g, 12);
    int inOctave = g - 12 * octave;
    int m = int(std::find(intervals, intervals + n, inOctave) - intervals);
    // If the key could not be snapped into the scale, its interval is not found and the root's
    // degree stands in.
    int degree = (m == n ? 0 : m) + n * octave;

    model.beginPreviewEdit("Stamp");
    uint16_t group = model.newGroup();
    int added = 0;
    for (int i = 0; i < 3; ++i) {
        int x = degree + (topDown ? -2 * i : 2 * i);
        int xo = floorDiv(x, n);
        // Floor division keeps the index between 0 and n - 1, also for degrees below 0.
        int k = r + 12 * xo + intervals[x - n * xo];
        if (!validKey(k))
            continue;
        model.notes.push_back(stampNote(model, pen, group, k, at, len));
        ++added;
    }
    model.commit();
    return added;
}

int describeChord(const PianoRollModel& model, char* buf, int size) {
    if (size <= 0)
        return 0;
    buf[0] = 0;
    uint16_t set = 0;
    int bass = kRollKeyCount, count = 0;
    for (const RollNote& n : model.notes) {
        if (!n.isSelected())
            continue;
        set |= uint16_t(1u << (n.key % 12));
        bass = std::min<int>(bass, n.key);
        ++count;
    }
    // Notes are counted, not pitch classes, so two Cs an octave apart still reach the table and
    // read as "C Octave".
    if (count < 2)
        return 0;
    // Roots are tried from the bass upwards, so a reading with the root in the bass wins: C, E, G
    // and A are "C Major 6" over C but "A Minor 7" over A.
    for (int j = 0; j < 12; ++j) {
        int c = (bass + j) % 12;
        if (!((set >> c) & 1))
            continue;
        for (const RollStamp& st : kFixed) {
            // The kind test relies on Chord and ChordAdvanced coming first in the enum. The sets
            // must be equal, so one extra or absent pitch class rules a chord out.
            if (st.kind > RollStamp::ChordAdvanced || pitchClassSet(st, c) != set)
                continue;
            // snprintf returns the length of the full name, which can exceed what buf holds; the
            // text is then cut but still terminated.
            int length = j == 0 ? std::snprintf(buf, size_t(size), "%s %s", pitchClassName(c), st.name)
                                : std::snprintf(buf, size_t(size), "%s %s / %s", pitchClassName(c), st.name,
                                                pitchClassName(bass));
            return length;
        }
    }
    return 0;
}

} // namespace zr::seq
