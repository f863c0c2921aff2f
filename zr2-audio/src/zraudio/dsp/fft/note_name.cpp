/*
 * Splits a pitch with floor so the cents above the named note are never negative, even below zero,
 * then prints name, octave and rounded cents.
 */
#include "zraudio/dsp/fft/note_name.h"

#include <cmath>
#include <cstdint>

namespace zr::dsp {

char const* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

void printMidiNote(qk::CharBufTarget target, float note) {
    // Beyond this range the integer note and its octave would overflow.
    constexpr float kLimit = 1.0e9f;
    // Written as a negated comparison so that NaN, which fails every ordering test, is caught too.
    if (!(std::fabs(note) <= kLimit)) {
        qk::sPrintf(target, "%s", "");
        return;
    }
    int32_t const whole = int32_t(std::floor(note));
    float const cents = (note - float(whole)) * 100.0f;
    int32_t pitch = whole % 12;
    // The remainder keeps the sign of whole: −1 gives −1, becomes 11 (B), and (−1 − 11) / 12 − 1
    // is octave −2.
    if (pitch < 0) pitch += 12;
    int32_t const octave = (whole - pitch) / 12 - 1;
    if (std::fabs(cents) < 0.5f) {
        qk::sPrintf(target, "%s%d", kNoteNames[pitch], octave);
        return;
    }
    int const rounded = int(cents >= 0.0f ? cents + 0.5f : cents - 0.5f);
    qk::sPrintf(target, "%s%d %+d", kNoteNames[pitch], octave, rounded);
}

} // namespace zr::dsp
