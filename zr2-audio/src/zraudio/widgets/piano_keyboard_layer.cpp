/*
 * Paints a keyboard strip along the bottom of the root's padding rect when the plot is
 * logarithmic. Each paint refreshes the colours if the style generation moved, sizes the strip,
 * then hands pianokeys::draw the root's frequency-to-pixel mapping, the visible range and the
 * hovered note.
 */
#include "zraudio/widgets/piano_keyboard_layer.h"

#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <algorithm>
#include <cmath>

namespace zr {

void PianoKeyboardLayer::resolveColors() {
    const int64_t generation = rootStyleGeneration();
    if (generation == styleGeneration) return;
    styleGeneration = generation;
    pianokeys::readColors(*root, colors);
}

// Rounds to the nearest semitone, so 450 Hz (note 69.39) gives 69. The split lies half-way between
// notes even below the black keys: 62.6 is D#, not D.
std::optional<int> PianoKeyboardLayer::hoveredNote() const {
    qk::Vec2T<int> mouse;
    if (!mouseOverRoot(mouse) || !root->getPaddingRect().contains(mouse)) return std::nullopt;
    const double freq = root->pixelToFreq(mouse.x);
    if (!(freq > 0.0)) return std::nullopt;
    return int(std::lround(pianokeys::noteOf(freq)));
}

void PianoKeyboardLayer::paintForeground(DrawList* list, const qk::RectT<int>&) {
    if (root == nullptr || !root->logScale) return;
    resolveColors();
    const qk::DimensionConverter conv = root->dimConv();
    const qk::RectT<int> padding = root->getPaddingRect();
    const int height = conv.scaleInt(kStripUnits);
    if (height > padding.h || height <= 0) return;
    const qk::RectT<int> strip(padding.x, padding.y + padding.h - height, padding.w, height);
    // A copy, so the per-paint sizes and font stay out of the cached colours.
    pianokeys::Style style = colors;
    pianokeys::fitStrip(style, height, conv.scaleInt(1));
    style.font = root->getFont();
    const qk::RangeT<double> visible = root->indexToFreq(root->indexRange);
    list->pushState();
    list->intersectScissor(padding);
    pianokeys::draw(list, strip, false, [this](double f) { return root->freqToPixel(f); }, visible.min, visible.max,
                    hoveredNote(), style);
    list->popState();
}

} // namespace zr
