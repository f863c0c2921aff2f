/*
 * Fills a Style in two independent halves: colours from CSS variables, and sizes from the strip's
 * thickness.
 */
#include "zraudio/widgets/piano_keys.h"

#include "zraudio/widgets/widget_color_cache.h"

#include <algorithm>

namespace zr::pianokeys {

void readColors(const ZRWidget& widget, Style& style) {
    style.key = cssVarColor(widget, "--zr-piano-key", qk::Color(0xFF746860u));
    style.fill = cssVarColor(widget, "--zr-piano-fill", qk::Color(0xE6000000u));
    style.highlight = cssVarColor(widget, "--zr-piano-highlight", qk::Color(0x40FFFFFFu));
    // Falls back to the key colour just read, so style.key has to be set first.
    style.label = cssVarColor(widget, "--zr-piano-label", style.key);
    style.highlightLabel = cssVarColor(widget, "--zr-piano-highlight-label", qk::Color(0xFFEEEAE6u));
}

void fitStrip(Style& style, int thickness, int lineWidth) {
    style.lineWidth = std::max(lineWidth, 1);
    const int blackHeight = std::min(int(0.62 * thickness + 0.5), thickness - 2 * style.lineWidth);
    // Three quarters of the rows below the black keys: thickness 34 with 1 pixel lines leaves 11,
    // giving 8.25.
    style.fontSize = std::max(1.0f, 0.75f * float(thickness - 2 * style.lineWidth - blackHeight));
}

} // namespace zr::pianokeys
