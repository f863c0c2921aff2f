#pragma once

// Note names for frequency labels: a fractional MIDI note (69 = A4 = 440 Hz)
// as its name and octave, plus the cents above it when it lies between notes.

#include "qk/string/format.h"

namespace zr::dsp {

// Indexed by pitch class, C = 0.
extern char const* const kNoteNames[12];

// "A4" for 69, "A4 +25" for 69.25, "B-2 +50" for −0.5: the note at or below
// the pitch and its cents rounded to the nearest whole (+1 … +100), left out
// below half a cent. Cut to the target's capacity like snprintf. A note that
// is not finite or lies beyond ±10⁹ writes the empty text.
void printMidiNote(qk::CharBufTarget target, float note);

} // namespace zr::dsp
