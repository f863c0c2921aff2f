/*
 * Works out a four-operator diagram from the padding rectangle and a layout table entry, then
 * strokes and fills it through the draw list. geometry() turns the table's columns and rows into
 * pixel centres, and onPaint() hands that result and one set of colours to the helpers, which keep
 * no state of their own. The setters only change the algorithm or the feedback flag and
 * invalidate, so the layout is computed afresh on each paint.
 */
#include "zraudio/widgets/zr_fm_algorithm.h"

#include "zraudio/widgets/fm_algorithm_table.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>

namespace zr {

namespace {

constexpr StrokeFlags kStroke = 25;
constexpr FillFlags kFillPlain = 0;
constexpr uint32_t kCentred = 0x42;
constexpr uint32_t kFontPolicy = 7;

// The colours of one paint; line serves the strokes and also the digits of modulators.
struct Pens {
    qk::Color line, carrierFill, modulatorFill, carrierDigit;
};

void segment(DrawList* list, float x0, float y0, float x1, float y1, const Pens& pens, float width) {
    list->beginPath();
    list->moveTo(x0, y0);
    list->lineTo(x1, y1);
    list->strokePath(pens.line, width, kStroke);
}

void drawConnections(DrawList* list, const FmAlgorithmLayout& layout, const ZRFmAlgorithm::Geometry& g,
                     const Pens& pens) {
    const float half = g.box / 2;
    for (int i = 0; i < layout.connectionCount; ++i) {
        // The table numbers operators from 1, the geometry arrays from 0. A line runs from the
        // right edge of the source box to the left edge of the destination box.
        const int s = layout.sources[i] - 1, d = layout.destinations[i] - 1;
        segment(list, g.centreX[s] + half, g.centreY[s], g.centreX[d] - half, g.centreY[d], pens, g.lineWidth);
    }
}

void drawBus(DrawList* list, int carrierBits, const ZRFmAlgorithm::Geometry& g, const Pens& pens) {
    // The bus lies 0.12 of a cell above the bottom of the diagram. With one row, rows is 1.35, so
    // the bus is 1.23 cells down while the box ends at 0.78, which leaves room for the drop lines.
    const float bus = g.y0 + g.rows * g.cell - 0.12f * g.cell;
    float first = 0;
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        // Bit k stands for operator k + 1, so a mask of 5 drops lines from operators 1 and 3.
        if ((carrierBits & (1 << k)) == 0) continue;
        segment(list, g.centreX[k], g.centreY[k] + g.box / 2, g.centreX[k], bus, pens, g.lineWidth);
        // The first carrier found has to replace the initial 0, since min would otherwise keep 0
        // as the left end of the bus.
        first = any ? std::min(first, g.centreX[k]) : g.centreX[k];
        any = true;
    }
    // geometry() reserves one column more than the operators use; the arrow ends 0.6 of the way
    // into it.
    const float tip = g.x0 + (float(g.columns) + 0.6f) * g.cell;
    list->beginPath();
    list->moveTo(first, bus);
    list->lineTo(tip, bus);
    // The second moveTo starts the arrow head as a separate piece of the same path, so one stroke
    // call draws both.
    list->moveTo(tip - 0.15f * g.cell, bus - 0.1f * g.cell);
    list->lineTo(tip, bus);
    list->lineTo(tip - 0.15f * g.cell, bus + 0.1f * g.cell);
    list->strokePath(pens.line, g.lineWidth, kStroke);
}

void drawFeedback(DrawList* list, const ZRFmAlgorithm::Geometry& g, const Pens& pens) {
    // The loop leaves the right side of the box, passes over its top and comes back in on the
    // left. It rises 1.6 half boxes above the centre, which is 0.448 of a cell, so it stays inside
    // operator 1's own cell.
    const float cx = g.centreX[0], cy = g.centreY[0], h = g.box / 2;
    list->beginPath();
    list->moveTo(cx + h, cy - 0.4f * h);
    list->lineTo(cx + 1.5f * h, cy - 0.4f * h);
    list->lineTo(cx + 1.5f * h, cy - 1.6f * h);
    list->lineTo(cx - 1.5f * h, cy - 1.6f * h);
    list->lineTo(cx - 1.5f * h, cy - 0.4f * h);
    list->lineTo(cx - h, cy - 0.4f * h);
    list->strokePath(pens.line, g.lineWidth, kStroke);
}

void drawOperators(DrawList* list, int carrierBits, const ZRFmAlgorithm::Geometry& g, const Pens& pens) {
    FontManager& fonts = FontManager::instance();
    FontSpec spec = fonts.getDefaultFontSpec();
    spec.setSize(0.55f * g.box);
    const FontPtr font = fonts.getFont(spec, kFontPolicy);
    for (int k = 0; k < 4; ++k) {
        const bool carrier = (carrierBits & (1 << k)) != 0;
        const float left = g.centreX[k] - g.box / 2, top = g.centreY[k] - g.box / 2;
        list->beginPath();
        list->roundedRect(left, top, g.box, g.box, 0.18f * g.box);
        list->fillPath(carrier ? pens.carrierFill : pens.modulatorFill, kFillPlain);
        list->strokePath(pens.line, g.lineWidth, kStroke);
        // Without a font the boxes are still drawn, only without digits.
        if (!font) continue;
        const char digit[2] = {char('1' + k), 0};
        FontStash::drawText(list, FontStash::makeTextConfig(font, carrier ? pens.carrierDigit : pens.line, kCentred),
                            {g.centreX[k], g.centreY[k]}, digit);
    }
}

} // namespace

ZRFmAlgorithm::ZRFmAlgorithm() {
    setIsFocusable(false);
    setIgnoreDirectInput(true);
}

ZRFmAlgorithm::~ZRFmAlgorithm() = default;

void ZRFmAlgorithm::setValue(int value) {
    // Masking wraps any integer into 0 to 7, so 9 becomes 1 and -1 becomes 7, and the result can
    // index the table.
    const int next = value & 7;
    if (next == algorithm) return;
    algorithm = next;
    invalidate();
}

void ZRFmAlgorithm::setFeedback(bool on) {
    if (on == feedback) return;
    feedback = on;
    invalidate();
}

int ZRFmAlgorithm::carriers(int value) { return fmAlgorithmCarriers(value); }

ZRFmAlgorithm::Geometry ZRFmAlgorithm::geometry() const {
    Geometry g;
    const qk::RectT<int> pad = getPaddingRect();
    // A padding rectangle without area returns the default Geometry, whose valid flag is false;
    // onPaint() relies on that flag.
    if (pad.w < 1 || pad.h < 1) return g;
    const FmAlgorithmLayout& layout = fmAlgorithmLayout(algorithm);
    float maxColumn = 0, maxRow = 0;
    for (int k = 0; k < 4; ++k) {
        // Table positions count from 0, so one is added to get the number of columns and rows
        // taken up.
        maxColumn = std::max(maxColumn, layout.columns[k] + 1);
        maxRow = std::max(maxRow, layout.rows[k] + 1);
    }
    g.columns = int(maxColumn);
    // The extra 0.35 row is the space for the carriers' bus.
    g.rows = maxRow + 0.35f;
    // The cell is the largest square that fits both ways, and the floor of 1.5 rows keeps a single
    // row from filling the height. Three columns and one row in 400 by 135 pixels give min(400 /
    // 4, 135 / 1.5) = 90.
    g.cell = std::min(float(pad.w) / (maxColumn + 1), float(pad.h) / std::max(g.rows, 1.5f));
    g.x0 = float(pad.x) + (float(pad.w) - g.cell * (maxColumn + 1)) / 2;
    g.y0 = float(pad.y) + (float(pad.h) - g.cell * g.rows) / 2;
    for (int k = 0; k < 4; ++k) {
        g.centreX[k] = g.x0 + (layout.columns[k] + 0.5f) * g.cell;
        g.centreY[k] = g.y0 + (layout.rows[k] + 0.5f) * g.cell;
    }
    // Below a cell of 25 pixels the proportional width would drop under one pixel.
    g.lineWidth = std::max(1.0f, 0.04f * g.cell);
    g.box = 0.56f * g.cell;
    g.valid = true;
    return g;
}

void ZRFmAlgorithm::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    const Geometry g = geometry();
    if (!g.valid) return;
    const qk::Color text(props.textColor);
    // The CSS variables are looked up only when the cache reports a change; the members keep the
    // colours between paints. The line colour is not cached and follows the text colour each time.
    if (colorCache.refresh(*this, props)) {
        carrierFill = cssVarColor(*this, "--zr-fm-algorithm-carrier", text);
        modulatorFill = cssVarColor(*this, "--zr-fm-algorithm-modulator", withAlpha(text, 0x30));
        carrierDigit = cssVarColor(*this, "--zr-fm-algorithm-carrier-label", text);
    }
    const Pens pens{text, carrierFill, modulatorFill, carrierDigit};
    const FmAlgorithmLayout& layout = fmAlgorithmLayout(algorithm);
    const int carrierBits = fmAlgorithmCarriers(algorithm);
    // Operators come last, so their fills and digits lie over any line that crosses a box.
    drawConnections(list, layout, g, pens);
    drawBus(list, carrierBits, g, pens);
    if (feedback) drawFeedback(list, g, pens);
    drawOperators(list, carrierBits, g, pens);
}

} // namespace zr
