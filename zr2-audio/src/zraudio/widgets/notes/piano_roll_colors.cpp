/*
 * Works out the colours the piano roll paints with. Style comes first, then sixteen note colours,
 * each a built-in default that a CSS variable may replace. Once customNoteColors is set,
 * resolveStyle leaves noteColors as they are.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

// The piano roll's colours, resolved again whenever the style moved.

namespace zr {

void ZRPianoRoll::resolveStyle(const PaintProps& props) {
    style.resolve(*this, props, gridContrast, invertGrid != 0);
    if (customNoteColors) return;
    defaultNoteColors(props);
    static const char* const kNames[16] = {
        "--zr-pianoroll-note-0",  "--zr-pianoroll-note-1",  "--zr-pianoroll-note-2",  "--zr-pianoroll-note-3",
        "--zr-pianoroll-note-4",  "--zr-pianoroll-note-5",  "--zr-pianoroll-note-6",  "--zr-pianoroll-note-7",
        "--zr-pianoroll-note-8",  "--zr-pianoroll-note-9",  "--zr-pianoroll-note-10", "--zr-pianoroll-note-11",
        "--zr-pianoroll-note-12", "--zr-pianoroll-note-13", "--zr-pianoroll-note-14", "--zr-pianoroll-note-15"};
    for (int i = 0; i < 16; ++i)
        noteColors[i] = cssVarColor(*this, kNames[i], noteColors[i]);
}

void ZRPianoRoll::defaultNoteColors(const PaintProps& props) {
    const qk::Color back(props.fillColor);
    // The sum of the three channels decides: 40, 40, 40 gives 120 and counts as dark, while 128,
    // 128, 128 gives exactly 384 and counts as light.
    const bool dark = back.r() + back.g() + back.b() < 384;
    for (int i = 0; i < 16; ++i)
        noteColors[i] = defaultNoteColor(i, dark);
}

} // namespace zr
