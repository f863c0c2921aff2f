#pragma once

#include "zraudio/seq/roll_note.h"

namespace zr::seq {

class PianoRollModel;

// A pattern of notes one click places: chords, scale runs, rhythms, slides.
struct RollStamp {
    enum Kind : uint8_t { Chord, ChordAdvanced, Scale, Rhythm, Special };

    const char* name;
    uint8_t kind;
    uint8_t count;
    // Per note: offset from the clicked key, and start in steps after the click.
    int8_t semitones[12];
    uint8_t steps[12];
    // Bit i: note i slides in over the second half of its cell.
    uint8_t slideMask;
};

int numRollStamps();
// i is clamped to the table.
const RollStamp& rollStamp(int i);

// Places the stamp at key and tick as one grouped set of notes (one undo
// step, or a preview inside a gesture); keys are snapped to scaleMask unless
// it holds every pitch class or none. Returns the number of notes added.
int applyStamp(PianoRollModel& model, int stamp, int key, Tick at, Tick len, Tick step, const RollNote& pen,
               uint16_t scaleMask, bool newGroup);
// A triad of the scale built on the scale degree nearest key, stacked in
// thirds downwards or upwards. Returns the number of notes added.
int applyAutoChord(PianoRollModel& model, int key, Tick at, Tick len, const RollNote& pen, int root, int scale,
                   bool topDown);
// Names the chord of the selected notes ("C Major", "C Major / E"); the
// empty text when none is recognised. Returns the name's length, 0 for none.
int describeChord(const PianoRollModel& model, char* buf, int size);

} // namespace zr::seq
