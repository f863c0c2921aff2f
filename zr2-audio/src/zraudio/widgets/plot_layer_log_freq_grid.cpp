/*
 * Paints a log-frequency plot's grid behind the curve and a mouse crosshair with read-outs in
 * front of it. paintBackground hands the root's visible range and the rectangle's size to the
 * frequency and dB grid renderers, which work out the lines, then draws each line as a thin quad
 * with an optional label. paintForeground works straight from the mouse position and draws nothing
 * while the mouse is outside. Both passes cache their colours against the root's style generation
 * and share one font, which is fetched on demand after a skin change clears it.
 */
#include "zraudio/widgets/plot_layer_log_freq_grid.h"
#include "qk/string/format.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zraudio/dsp/fft/note_name.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zr {

namespace {

constexpr uint32_t kTextFlags = 17;

// A read-out: text in a filled, outlined rounded box whose corner is at.
struct ReadoutBox {
    DrawList* list;
    TextPaintConfig config;
    qk::Color fill, outline;
    float padX, padY, radius, outlineWidth;

    // Sizes the box from the measured text, so config must be the one the text is drawn with: text
    // 60 wide with padX 7 gives a box 74 wide. The fill and the outline share one path.
    void draw(qk::Vec2T<float> at, const char* text) const {
        const float w = FontStash::textWidth(config, text) + 2.0f * padX;
        const float h = FontStash::effectiveLineHeight(config) + 2.0f * padY;
        list->beginPath();
        list->roundedRect(at.x, at.y, w, h, radius);
        list->fillPath(fill, {});
        list->strokePath(outline, outlineWidth, {});
        FontStash::drawText(list, config, {at.x + padX, at.y + padY}, text);
    }
};

} // namespace

// Gives the dB grid a usable range until the first paintDbLines, which replaces these inputs with
// the root's limits and height on every paint.
PlotLayerLogFreqGrid::PlotLayerLogFreqGrid() {
    dbGrid.setInputs(-60.0, 6.0, 1000.0, 30.0);
}

// Rounds down rather than to nearest, and negative values move away from zero: 1290 with 2 digits
// gives 1200, and -1290 gives -1300. Negative digits keep decimals.
double PlotLayerLogFreqGrid::roundToDigits(double value, int digits) {
    const double unit = std::pow(10.0, digits);
    return unit * std::floor(value / unit);
}

void PlotLayerLogFreqGrid::formatCrosshairFreqLabel(double freq, char* out, size_t size) {
    // Written as a negated test so that NaN also takes this branch; the logarithm below needs a
    // frequency above zero.
    if (!(freq > 0.0)) {
        qk::snPrintf(out, size, "%.1f Hz", freq);
        return;
    }
    char note[32] = {};
    // Fractional MIDI note number with A4 at 440 Hz as 69: 880 Hz is one octave up, so 12 * 1 + 69
    // = 81.
    dsp::printMidiNote({sizeof note, nullptr, note}, float(12.0 * std::log2(freq / 440.0) + 69.0));
    qk::snPrintf(out, size, "%.1f Hz / %s", freq, note);
}

void PlotLayerLogFreqGrid::resolveGridColors() {
    const int64_t generation = rootStyleGeneration();
    // The grid and the crosshair keep separate generations because the crosshair colours are
    // resolved only while the mouse is over the plot. With one shared counter, whichever resolved
    // first would mark the other's stale colours as current.
    if (generation == gridGeneration) return;
    gridGeneration = generation;
    majorColor = cssVarColor(*root, "--zr-spectrum-grid-major", qk::Color(0x28FFFFFFu));
    majorDbColor = cssVarColor(*root, "--zr-spectrum-grid-major-db", qk::Color(0x14FFFFFFu));
    minorColor = cssVarColor(*root, "--zr-spectrum-grid-minor", qk::Color(0x0AFFFFFFu));
    textColor = cssVarColor(*root, "--zr-spectrum-grid-text", qk::Color(0x3CFFFFFFu));
}

void PlotLayerLogFreqGrid::resolveCrosshairColors() {
    const int64_t generation = rootStyleGeneration();
    if (generation == crosshairGeneration) return;
    crosshairGeneration = generation;
    crosshairColor = cssVarColor(*root, "--zr-spectrum-crosshair", qk::Color(0x28FFFFFFu));
    crosshairTextColor = cssVarColor(*root, "--zr-spectrum-crosshair-text", qk::Color(0x96FFFFFFu));
    labelBackground = cssVarColor(*root, "--zr-spectrum-label-bg", qk::Color(0xFF000000u));
}

bool PlotLayerLogFreqGrid::ensureFont() {
    if (!font) font = root->getFont();
    return bool(font);
}

void PlotLayerLogFreqGrid::paintBackground(DrawList* list, const qk::RectT<int>& rect) {
    if (root == nullptr || rect.w < 1 || rect.h < 1) return;
    resolveGridColors();
    const qk::DimensionConverter conv = root->dimConv();
    const int lineWidth = std::max(conv.scaleInt(1), 1), pad = conv.scaleInt(5);
    // State is pushed only after the early return, so each push meets its pop; the scissor stops
    // labels near the right or bottom edge from running out of the plot.
    list->pushState();
    list->intersectScissor(rect);
    paintFrequencyLines(list, rect, lineWidth, pad);
    paintDbLines(list, rect, lineWidth, pad);
    list->popState();
}

void PlotLayerLogFreqGrid::paintFrequencyLines(DrawList* list, const qk::RectT<int>& rect, int lineWidth, int pad) {
    const qk::RangeT<double> visible = root->indexToFreq(root->indexRange);
    // The wanted distance between lines scales with the display but never drops below one pixel.
    const double spacing = std::max(root->dimConv().scaleDouble(100.0), 1.0);
    freqGrid.setInputs(visible.min, visible.max, double(rect.w), spacing, root->logScale);
    freqGrid.compile();
    const bool labels = ensureFont();
    const TextPaintConfig config = labels ? FontStash::makeTextConfig(font, textColor, kTextFlags) : TextPaintConfig{};
    for (const SpectrumGridRenderer::Line& line : freqGrid.lines) {
        const int x = rect.x + int(line.x);
        list->fillQuad(qk::RectT<int>(x, rect.y, lineWidth, rect.h), line.labelled ? majorColor : minorColor);
        if (!line.labelled || !labels) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%d", int(line.frequency));
        FontStash::drawText(list, config, {float(x + pad), float(rect.y + pad)}, text);
    }
}

void PlotLayerLogFreqGrid::paintDbLines(DrawList* list, const qk::RectT<int>& rect, int lineWidth, int pad) {
    const double spacing = std::max(root->dimConv().scaleDouble(60.0), 1.0);
    dbGrid.setInputs(root->valueLimits.min, root->valueLimits.max, double(rect.h), spacing);
    dbGrid.compileGrid();
    const bool labels = ensureFont();
    const TextPaintConfig config = labels ? FontStash::makeTextConfig(font, textColor, kTextFlags) : TextPaintConfig{};
    // Labels stay clear of the frequency labels along the top.
    const int firstLabelY = labels ? rect.y + pad + int(std::lround(FontStash::effectiveLineHeight(config))) : 0;
    for (const SpectrumDbGridRenderer::Line& line : dbGrid.lines) {
        const int y = rect.y + int(line.y);
        list->fillQuad(qk::RectT<int>(rect.x, y, rect.w, lineWidth), line.labelled ? majorDbColor : minorColor);
        if (!line.labelled || !labels || y < firstLabelY) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%d dB", int(line.value));
        FontStash::drawText(list, config, {float(rect.x + pad), float(y + pad)}, text);
    }
}

bool PlotLayerLogFreqGrid::mouseInRoot(const qk::RectT<int>& rect, qk::Vec2T<int>& mouse) const {
    // The order matters: mouseOverRoot supplies the position that contains then tests, and the
    // caller goes on to use it.
    return mouseOverRoot(mouse) && rect.contains(mouse);
}

void PlotLayerLogFreqGrid::paintForeground(DrawList* list, const qk::RectT<int>& rect) {
    qk::Vec2T<int> mouse;
    if (root == nullptr || !mouseInRoot(rect, mouse)) return;
    resolveCrosshairColors();
    const qk::DimensionConverter conv = root->dimConv();
    const int lineWidth = std::max(conv.scaleInt(1), 1);
    list->pushState();
    list->intersectScissor(rect);
    if (ensureFont()) {
        const float scale = float(conv.scaleDouble(1.0));
        const ReadoutBox box{list,
                             FontStash::makeTextConfig(font, crosshairTextColor, kTextFlags),
                             labelBackground,
                             crosshairColor,
                             float(conv.scaleInt(7)),
                             float(conv.scaleInt(3)),
                             scale == 1.0f ? 3.0f : 3.0f * scale,
                             scale};
        char text[64];
        formatCrosshairFreqLabel(root->pixelToFreq(mouse.x), text, sizeof text);
        // The frequency box follows the mouse along the top edge and the level box follows it down
        // the left edge, each set off from its crosshair line. Without a font the boxes are
        // skipped but the lines below still appear.
        box.draw({float(mouse.x + conv.scaleInt(9)), float(rect.y + conv.scaleInt(5))}, text);
        qk::snPrintf(text, sizeof text, "%.1f dB", root->pixelToValue(mouse.y));
        box.draw({float(rect.x + conv.scaleInt(9)), float(mouse.y + conv.scaleInt(5))}, text);
    }
    list->fillQuad(qk::RectT<int>(rect.x, mouse.y, rect.w, lineWidth), crosshairColor);
    list->fillQuad(qk::RectT<int>(mouse.x, rect.y, lineWidth, rect.h), crosshairColor);
    list->popState();
}

} // namespace zr
