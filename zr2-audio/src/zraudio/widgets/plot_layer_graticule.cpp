/*
 * Draws an oscilloscope grid of 10 by 8 divisions with fine ticks on the centre lines and two
 * scale labels. It can paint straight into the plot's foreground or render into a texture that is
 * kept until its inputs change. Both ways call resolveColors before draw, because draw uses the
 * stored colours and font as they are. GraticulePen takes positions as fractions of the rectangle,
 * so the same drawing code fits any size.
 */
#include "zraudio/widgets/plot_layer_graticule.h"
#include "qk/string/format.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/graphics/render/layer_pool.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/style_context.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zr {

namespace {

constexpr uint32_t kLabelFlags = 0x101;

int roundedPixel(double v) {
    return int(std::lround(v));
}

} // namespace

// The manager may already be gone, or may no longer know the handle, so both are checked before
// the list is freed.
PlotLayerGraticule::~PlotLayerGraticule() {
    if (renderTarget != kNone) ZRSystem::destroyRenderTarget(renderTarget);
    if (drawList != kNone)
        if (DrawListManager* lists = DrawListManager::current(); lists != nullptr && lists->isLive(drawList))
            lists->free(drawList);
}

// The unit is the largest that gives at least 1: 0.002 prints as 2 ms/div and 0.0005 as 500
// µs/div. The escaped bytes are the micro sign in UTF-8.
void PlotLayerGraticule::formatTimeDivision(double seconds, char* buf, size_t size) {
    if (seconds >= 1.0) qk::snPrintf(buf, size, "%.3g s/div", seconds);
    else if (seconds * 1000.0 >= 1.0) qk::snPrintf(buf, size, "%.3g ms/div", seconds * 1000.0);
    else qk::snPrintf(buf, size, "%.3g \xC2\xB5s/div", seconds * 1'000'000.0);
}

void PlotLayerGraticule::formatValueDivision(double value, char* buf, size_t size) {
    qk::snPrintf(buf, size, "%.3g FS/div", value);
}

void PlotLayerGraticule::setIllumination(qk::Color colour) {
    illumination = colour;
    // Marks the cached colours as stale, so the next resolveColors picks them again even though
    // the style generation has not moved.
    styleGeneration = -2;
}

void PlotLayerGraticule::resolveColors() {
    if (root == nullptr) return;
    const css::StyleContext* styles = root->getStyleContext();
    const int64_t generation = styles != nullptr ? int64_t(styles->getVariableGeneration()) : 0;
    if (generation != styleGeneration) {
        styleGeneration = generation;
        if (illumination.a() != 0) {
            const float a = float(illumination.a()) / 255.0f;
            minorColor = majorColor = textColor = illumination;
            minorColor.setA(uint8_t(std::lround(0.6f * a * 255.0f)));
            textColor.setA(uint8_t(std::lround(std::min(1.6f * a, 1.0f) * 255.0f)));
        } else {
            minorColor = cssVarColor(*root, "--zr-scope-grid", qk::Color(0x18FFFFFFu));
            majorColor = cssVarColor(*root, "--zr-scope-grid-axis", qk::Color(0x30FFFFFFu));
            textColor = cssVarColor(*root, "--zr-scope-grid-text", qk::Color(0x60FFFFFFu));
        }
    }
    // Looked up only while unset, so a font assigned earlier is kept.
    if (!font) font = root->getFont();
}

void GraticulePen::line(qk::Vec2T<float> from, qk::Vec2T<float> to, qk::Color colour) const {
    const int x0 = roundedPixel(from.x * rect.w), x1 = roundedPixel(to.x * rect.w);
    const int y0 = roundedPixel(from.y * rect.h);
    qk::RectT<int> r(rect.x + x0, rect.y + y0, 0, 0);
    // The direction is decided after rounding. A horizontal tick too short to span a pixel also
    // lands here and becomes a square of the line's thickness.
    if (x0 == x1) {
        r.w = thickness;
        r.h = std::max(roundedPixel(to.y * rect.h) - y0, thickness);
    } else {
        r.w = std::max(x1 - x0, thickness);
        r.h = thickness;
    }
    list->fillQuad(r, colour);
}

void PlotLayerGraticule::draw(DrawList* list, const qk::RectT<int>& rect) {
    if (root == nullptr) return;
    const qk::DimensionConverter conv = root->dimConv();
    const GraticulePen pen{list, rect, std::max(conv.scaleInt(1), 1)};
    // These are pixel lengths; the tick is divided by w or h below because the pen expects
    // fractions.
    const float tick = float(conv.scaleInt(2)), pad = float(conv.scaleInt(5));
    list->pushState();
    list->intersectScissor(rect);
    for (int i = 1; i < 10; ++i)
        pen.line({i / 10.0f, 0.0f}, {i / 10.0f, 1.0f}, i == 5 ? majorColor : minorColor);
    for (int i = 1; i < 8; ++i) {
        // When split, rows 2 and 6 are the centre lines of the two halves, at 0.25 and 0.75, the
        // same heights the ticks use below.
        const bool centre = split ? i == 2 || i == 6 : i == 4;
        pen.line({0.0f, i / 8.0f}, {1.0f, i / 8.0f}, centre ? majorColor : minorColor);
    }
    // At least 1, so the divisions below cannot divide by zero.
    const float w = float(std::max(rect.w, 1)), h = float(std::max(rect.h, 1));
    const float splitCentres[2] = {0.25f, 0.75f}, oneCentre[1] = {0.5f};
    const float* centres = split ? splitCentres : oneCentre;
    // Fifty steps over ten divisions make five per division. Every fifth step falls on a grid line
    // and is skipped.
    for (int c = 0; c < (split ? 2 : 1); ++c)
        for (int i = 1; i < 50; ++i)
            if (i % 5 != 0)
                pen.line({i / 50.0f, centres[c] - tick / h}, {i / 50.0f, centres[c] + tick / h}, majorColor);
    for (int i = 1; i < 40; ++i)
        if (i % 5 != 0) pen.line({0.5f - tick / w, i / 40.0f}, {0.5f + tick / w, i / 40.0f}, majorColor);
    // No labels appear until a font is found and a positive time per division is set.
    if (font && timePerDiv > 0.0) {
        char timeText[32], valueText[32];
        formatTimeDivision(timePerDiv, timeText, sizeof timeText);
        formatValueDivision(valuePerDiv, valueText, sizeof valueText);
        const TextPaintConfig config = FontStash::makeTextConfig(font, textColor, kLabelFlags);
        const float x = float(rect.x) + pad + labelInset * w;
        const float y = float(rect.y) + h - pad - labelInset * h;
        FontStash::drawText(list, config, {x, y}, timeText);
        int glyphs = 0;
        // The value label follows the time label at the width of three spaces. The glyph count is
        // only an output the call asks for.
        const float gap = FontStash::textWidthUnscaled(config, "   ", &glyphs);
        FontStash::drawText(list, config, {x + FontStash::textWidthUnscaled(config, timeText, &glyphs) + gap, y},
                            valueText);
    }
    list->popState();
}

void PlotLayerGraticule::paintForeground(DrawList* list, const qk::RectT<int>& rect) {
    if (rect.w < 1 || rect.h < 1 || drawnByPhosphor) return;
    resolveColors();
    draw(list, rect);
}

// Collects the values that decide whether the texture can be reused. A new setting that changes
// what draw produces needs a field here, or the old picture stays.
PlotLayerGraticule::Key PlotLayerGraticule::currentKey(int width, int height) const {
    Key key;
    key.width = width;
    key.height = height;
    key.timePerDiv = timePerDiv;
    key.valuePerDiv = valuePerDiv;
    key.split = split;
    key.labelInset = labelInset;
    key.colours[0] = minorColor.value;
    key.colours[1] = majorColor.value;
    key.colours[2] = textColor.value;
    return key;
}

uint16_t PlotLayerGraticule::renderToTexture(int width, int height) {
    if (width <= 0 || height <= 0) return kNone;
    // Has to run before the key is built, since the key holds the resolved colours; that is how a
    // style change leads to a redraw.
    resolveColors();
    const Key key = currentKey(width, height);
    if (renderTarget != kNone && key == cached) return ZRSystem::renderTargetTexture(renderTarget);
    // Only a new size needs a new target. Other changes, such as a colour or the split, are drawn
    // again into the existing one.
    if (renderTarget != kNone && (cached.width != width || cached.height != height)) {
        ZRSystem::destroyRenderTarget(renderTarget);
        renderTarget = kNone;
    }
    if (renderTarget == kNone) {
        RenderTargetSpec spec;
        spec.width = uint16_t(width);
        spec.height = uint16_t(height);
        spec.format = 1;
        spec.imageFlags = 0x56;
        renderTarget = ZRSystem::createRenderTarget(spec);
        if (renderTarget == kNone) return kNone;
    }
    DrawListManager* lists = DrawListManager::current();
    if (lists == nullptr) return kNone;
    // The list is reused between calls and allocated only when its handle is not live. The second
    // check catches a failed allocation.
    if (!lists->isLive(drawList)) drawList = lists->alloc(0);
    if (!lists->isLive(drawList)) return kNone;
    DrawList* list = lists->list(drawList);
    // Clears the commands left from the previous render.
    list->reset();
    draw(list, {0, 0, width, height});
    ZRSystem::renderDrawListToTarget(list, renderTarget, {width, height}, 1.0f, 0, true);
    // Stored last, once the target has been drawn; storing it sooner would make a call that
    // returned early look up to date.
    cached = key;
    return ZRSystem::renderTargetTexture(renderTarget);
}

} // namespace zr
