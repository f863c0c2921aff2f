/*
 * Derives the whole palette from the widget's text and fill colours, letting CSS variables
 * override many entries. Resolving runs in dependency order: the accent and base backgrounds come
 * first, and later colours are mixed from the resolved values, so one override also shifts the
 * colours built on it. Default note colours are computed separately from an index.
 */
#include "zraudio/widgets/notes/piano_roll_style.h"

#include "zraudio/widgets/widget_color_cache.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr qk::Color kBlack(0, 0, 0), kWhite(255, 255, 255);

// Works in double so that a falling channel is handled too: 200 towards 100 at 0.25 gives 175. f
// must stay within 0 to 1, or the result can leave the byte range.
uint8_t mixChannel(uint8_t x, uint8_t y, double f) { return uint8_t(double(x) + (double(y) - double(x)) * f); }

// Any value other than 0 and 2 counts as medium.
double contrastFactor(int contrast) { return contrast == 0 ? 1.6 : contrast == 2 ? 0.55 : 1.0; }

} // namespace

qk::Color mixColor(qk::Color x, qk::Color y, double f) {
    return {mixChannel(x.r(), y.r(), f), mixChannel(x.g(), y.g(), f), mixChannel(x.b(), y.b(), f), 255};
}

qk::Color atAlpha(qk::Color color, uint8_t alpha) { return withAlpha(color, alpha); }

qk::Color defaultNoteColor(int index, bool darkBackground) {
    // Steps of 112.5 degrees put neighbouring indices far apart. Sixteen steps make exactly five
    // turns, so index 16 repeats the hue of index 0.
    const double hue = std::fmod(110.0 + 112.5 * index, 360.0), s = 0.48, l = darkBackground ? 0.62 : 0.5;
    // HSL to RGB: c is the spread between the strongest and weakest channel, m the amount added to
    // all three. At lightness 0.5, c is 0.48 and m is 0.26.
    const double c = (1 - std::fabs(2 * l - 1)) * s, m = l - c / 2;
    const double h = hue / 60, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    // Each case is a 60 degree sector of the hue circle. Index 0 over a light background has hue
    // 110, so h is about 1.83 and x is 0.08; case 1 then gives red 86, green 188, blue 66.
    switch (int(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return {uint8_t((m + r) * 255), uint8_t((m + g) * 255), uint8_t((m + b) * 255), 255};
}

void PianoRollStyle::resolve(const ZRWidget& w, const PaintProps& props, int contrast, bool invertGrid) {
    const qk::Color text(props.textColor), back(props.fillColor);
    auto css = [&w](const char* name, qk::Color fallback) { return cssVarColor(w, name, fallback); };
    // Accent and grid are locals that feed several fields, so setting either variable recolours
    // all of those unless a field has its own.
    const qk::Color accent = css("--zr-pianoroll-accent", mixColor(text, qk::Color(0xe0, 0x60, 0x40), 0.75));
    const qk::Color grid = css("--zr-pianoroll-grid", text);
    const double n = contrastFactor(contrast);
    // Must precede the rows, grid lines, muted and ghost notes and waveform, which mix from it.
    gridBackground = css("--zr-pianoroll-bg", mixColor(back, text, 0.09));
    blackRow = css("--zr-pianoroll-row-black", mixColor(gridBackground, kBlack, 0.3));
    scaleRow = css("--zr-pianoroll-row-scale", mixColor(gridBackground, text, 0.09));
    rootRow = css("--zr-pianoroll-row-root", mixColor(gridBackground, accent, 0.16));
    segmentShade = css("--zr-pianoroll-segment", qk::Color(0, 0, 0, 0x1C));
    minorLine = mixColor(gridBackground, grid, std::min(1.0, n * (invertGrid ? 0.44 : 0.1)));
    majorLine = mixColor(gridBackground, grid, std::min(1.0, n * 0.22));
    barLine = mixColor(gridBackground, grid, std::min(1.0, n * (invertGrid ? 0.1 : 0.44)));
    whiteKey = css("--zr-pianoroll-key-white", mixColor(back, kWhite, 0.86));
    blackKey = css("--zr-pianoroll-key-black", mixColor(back, kBlack, 0.72));
    // Needs both key colours resolved first, as does the key text below.
    keyLine = mixColor(whiteKey, blackKey, 0.45);
    keyText = css("--zr-pianoroll-key-text", mixColor(blackKey, whiteKey, 0.22));
    keyPressed = css("--zr-pianoroll-key-pressed", accent);
    rulerBackground = css("--zr-pianoroll-ruler-bg", mixColor(back, text, 0.1));
    rulerText = css("--zr-pianoroll-ruler-text", text);
    rulerTick = mixColor(rulerBackground, text, 0.4);
    timeSelectionFill = css("--zr-pianoroll-time-selection", atAlpha(accent, 0x38));
    playheadColor = css("--zr-pianoroll-playhead", accent);
    markerColor = css("--zr-pianoroll-marker", mixColor(rulerBackground, accent, 0.7));
    // The plain background colour, so marker text stands out against the accent-tinted marker.
    markerText = back;
    noteText = css("--zr-pianoroll-note-text", qk::Color(0xFF101010u));
    selectedNote = css("--zr-pianoroll-note-selected", qk::Color(0xFF4C4CE8u));
    mutedNote = css("--zr-pianoroll-note-muted", mixColor(gridBackground, text, 0.3));
    noteOutline = qk::Color(0x70000000u);
    ghostNote = css("--zr-pianoroll-ghost", mixColor(gridBackground, text, 0.24));
    waveformColor = css("--zr-pianoroll-waveform", mixColor(gridBackground, text, 0.16));
    laneBackground = css("--zr-pianoroll-lane-bg", mixColor(back, text, 0.03));
    // Follows an overridden lane background, as the icon and hover colours follow the toolbar's.
    laneLine = mixColor(laneBackground, text, 0.14);
    toolbarBackground = css("--zr-pianoroll-toolbar-bg", mixColor(back, text, 0.12));
    iconColor = css("--zr-pianoroll-icon", mixColor(toolbarBackground, text, 0.78));
    iconActive = css("--zr-pianoroll-icon-active", accent);
    buttonHover = mixColor(toolbarBackground, text, 0.16);
    scrollBackground = css("--zr-pianoroll-scroll-bg", mixColor(back, text, 0.07));
    scrollThumb = css("--zr-pianoroll-scroll-thumb", mixColor(back, text, 0.3));
    panelBackground = css("--zr-pianoroll-panel-bg", mixColor(back, text, 0.14));
    panelText = text;
    // These three have no variable of their own and change with the accent.
    panelAccent = marqueeColor = curveColor = accent;
}

} // namespace zr
