#pragma once

#include "qk/math/color.h"
#include "zr/widget/paint_props.h"

namespace zr {

class ZRWidget;

// The colours the piano roll paints with, each from a CSS variable of the
// widget or mixed from its text and background colours.
struct PianoRollStyle {
    qk::Color gridBackground, blackRow, scaleRow, rootRow, segmentShade, minorLine, majorLine, barLine;
    qk::Color whiteKey, blackKey, keyLine, keyText, keyPressed;
    qk::Color rulerBackground, rulerText, rulerTick, timeSelectionFill, playheadColor, markerColor, markerText;
    qk::Color noteText, selectedNote, mutedNote, noteOutline, ghostNote, waveformColor;
    qk::Color laneBackground, laneLine, toolbarBackground, iconColor, iconActive, buttonHover;
    qk::Color scrollBackground, scrollThumb, panelBackground, panelText, panelAccent, marqueeColor, curveColor;

    // contrast: 0 high, 1 medium, 2 low.
    void resolve(const ZRWidget& widget, const PaintProps& props, int contrast, bool invertGrid);
};

// x + (y - x) f on red, green and blue, truncated; opaque.
qk::Color mixColor(qk::Color x, qk::Color y, double f);
// The colour with its alpha byte replaced.
qk::Color atAlpha(qk::Color color, uint8_t alpha);
// One of 16 well separated note colours; lighter over a dark background.
qk::Color defaultNoteColor(int index, bool darkBackground);

} // namespace zr
