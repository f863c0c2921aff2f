#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "zr/graphics/font/font.h"

#include <functional>
#include <optional>

namespace zr {

class DrawList;
class ZRWidget;

namespace pianokeys {

// Colours of the strip; alpha 0 leaves a part undrawn.
struct Style {
    qk::Color key;            // lines, border and black keys
    qk::Color fill;           // background
    qk::Color highlight;      // the hovered key
    qk::Color label;          // octave labels
    qk::Color highlightLabel; // the hovered note's name
    int lineWidth = 1;
    FontPtr font;
    float fontSize = 0.0f;
};

// The strip's colours from the widget's CSS variables, with their defaults.
void readColors(const ZRWidget& widget, Style& style);
// Line width and label size for a strip thickness pixels across.
void fitStrip(Style& style, int thickness, int lineWidth);

// "C4" for 60: the name of note mod 12 and the octave note / 12 - 1.
void noteName(int note, char (&buffer)[8]);
// The MIDI note of a frequency and back.
double noteOf(double freq);
double freqOf(double note);

// Draws a keyboard strip into rect with every key where its note falls on
// the frequency axis; vertical strips run bottom (low) to top (high).
// Black keys hang from the top edge of a horizontal strip and from the
// right edge of a vertical one, whose labels start at its left edge.
// Nothing is drawn when a white key would be narrower than two lines.
void draw(DrawList* list, const qk::RectT<int>& rect, bool vertical, const std::function<double(double)>& freqToPixel,
          double lowFreq, double highFreq, std::optional<int> hoveredNote, const Style& style);

} // namespace pianokeys
} // namespace zr
