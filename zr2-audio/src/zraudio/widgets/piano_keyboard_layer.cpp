#include "zraudio/widgets/piano_keyboard_layer.h"

#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/piano_keys.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <algorithm>
#include <cmath>

namespace zr {

void PianoKeyboardLayer::resolveColors() {
    const int64_t generation = rootStyleGeneration();
    if (generation == styleGeneration) return;
    styleGeneration = generation;
    keyColor = cssVarColor(*root, "--zr-piano-key", qk::Color(0xFF746860u));
    fillColor = cssVarColor(*root, "--zr-piano-fill", qk::Color(0xE6000000u));
    highlightColor = cssVarColor(*root, "--zr-piano-highlight", qk::Color(0x40FFFFFFu));
    labelColor = cssVarColor(*root, "--zr-piano-label", keyColor);
    highlightLabelColor = cssVarColor(*root, "--zr-piano-highlight-label", qk::Color(0xFFEEEAE6u));
}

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
    pianokeys::Style style;
    style.key = keyColor;
    style.fill = fillColor;
    style.highlight = highlightColor;
    style.label = labelColor;
    style.highlightLabel = highlightLabelColor;
    style.lineWidth = std::max(conv.scaleInt(1), 1);
    style.font = root->getFont();
    const int blackHeight = std::min(int(0.62 * height + 0.5), height - 2 * style.lineWidth);
    style.fontSize = std::max(1.0f, 0.75f * float(height - 2 * style.lineWidth - blackHeight));
    const qk::RangeT<double> visible = root->indexToFreq(root->indexRange);
    list->pushState();
    list->intersectScissor(padding);
    pianokeys::draw(list, strip, false, [this](double f) { return root->freqToPixel(f); }, visible.min, visible.max,
                    hoveredNote(), style);
    list->popState();
}

} // namespace zr
