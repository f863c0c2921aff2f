/*
 * Records a shape as one path that is filled and then stroked, and a text run as one path of glyph
 * outlines that is filled. Shape opacity, limited to 0..255, scales the alpha of solid colours and
 * gradient stops, while the colours of a run go in as they are. Gradient ends are brought into the
 * coordinates of the path before the gradient is created. A gradient handle of 0xFFFF means there
 * is none, and the fill or stroke that wanted it is left out.
 */
#include "zr/controls/zr_svg_draw_list.h"

#include "zr/controls/zr_svg_class_filter.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/glyph_row.h"
#include "zr/graphics/image/svg_document.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr uint32_t kStrokeCapRound = 4, kStrokeCapSquare = 8;
// A bounding-box gradient on text spans the line from a little above the
// em box's top to just below the baseline.
constexpr float kTextBoxTop = 0.8f, kTextBoxHeight = 1.02f;

qk::Color scaleAlpha(uint32_t color, int alpha) {
    qk::Color c(color);
    // The division cuts off the fraction: 128 scaled by 128 is 16384 / 255, stored as 64. An alpha
    // outside 0..255 would not fit the cast, hence clampAlpha before the painting.
    c.setA(uint8_t(int(c.a()) * alpha / 255));
    return c;
}

int clampAlpha(int alpha) { return std::clamp(alpha, 0, 255); }

// Gradient space to picture space.
qk::Vec2T<float> apply(const float m[6], float x, float y) {
    // m[0] and m[1] are the image of the x axis, m[2] and m[3] that of the y axis, and m[4] and
    // m[5] the shift.
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

void addShapePaths(const svg::Shape& shape, DrawList& list) {
    list.beginPath();
    for (const svg::Path& path : shape.paths) {
        const std::vector<float>& p = path.points;
        if (p.size() < 2) continue;
        list.moveTo(p[0], p[1]);
        // Two floats give the start and six more give one cubic, so 14 floats are a start and two
        // curves. An incomplete group at the end is left out.
        for (size_t i = 2; i + 5 < p.size(); i += 6) list.cubicTo(p[i], p[i + 1], p[i + 2], p[i + 3], p[i + 4], p[i + 5]);
        if (path.closed) list.closePath();
    }
    list.setMiterLimit(shape.miterLimit);
}

void fillShape(const svg::Shape& shape, const SvgRenderParams& params, int alpha, DrawList& list) {
    if (params.noFill || shape.fill.type == svg::PaintType::None) return;
    const FillFlags flags = svgFillFlags(shape, params);
    if (shape.fill.type != svg::PaintType::Color) {
        const GradientHandle gradient = svgPaintGradient(list, shape.fill, alpha);
        if (gradient != 0xFFFF) list.fillPath(gradient, flags);
        return;
    }
    const qk::Color color = scaleAlpha(shape.fill.color, alpha);
    // Only solid colours get here, since gradient fills have returned above. The outline takes the
    // fill's colour, and its width is widthMultiply itself, not the shape's stroke width.
    if (params.replaceFillWithStroke) {
        const StrokeFlags strokeFlags = (flags & ::vg::FillFlags::AntiAliased) ? ::vg::StrokeFlags::AntiAliased : 0;
        list.strokePath(color, params.widthMultiply, strokeFlags);
        return;
    }
    list.fillPath(color, flags);
}

void strokeShape(const svg::Shape& shape, const SvgRenderParams& params, int alpha, DrawList& list) {
    if (params.noStroke || shape.stroke.type == svg::PaintType::None) return;
    const float width = shape.strokeWidth * params.widthMultiply;
    const StrokeFlags flags = svgStrokeFlags(shape, params);
    DashParameters dash;
    // Dashing is settled before the paint type, because solid and gradient strokes both need it.
    // dash is filled in only when the result is true.
    const bool dashed = svgStrokeDash(shape, dash);
    if (shape.stroke.type != svg::PaintType::Color) {
        const GradientHandle gradient = svgPaintGradient(list, shape.stroke, alpha);
        if (gradient == 0xFFFF) return;
        if (dashed) list.strokePathDashed(gradient, width, flags, dash);
        else list.strokePath(gradient, width, flags);
        return;
    }
    const qk::Color color = scaleAlpha(shape.stroke.color, alpha);
    if (dashed) list.strokePathDashed(color, width, flags, dash);
    else list.strokePath(color, width, flags);
}

// Turns glyph outlines (y up, origin on the baseline) into document paths.
class GlyphPathEmitter : public GlyphOutlineSink {
public:
    GlyphPathEmitter(DrawList& list, float originX, float originY) : list(list), ox(originX), oy(originY) {}
    // Subtracting y turns the outline over: with oy at 100, a point 20 above the baseline lands at
    // 80.
    void moveTo(float x, float y) override { list.moveTo(ox + x, oy - y); }
    void lineTo(float x, float y) override { list.lineTo(ox + x, oy - y); }
    void quadTo(float cx, float cy, float x, float y) override { list.quadraticTo(ox + cx, oy - cy, ox + x, oy - y); }
    void cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) override {
        list.cubicTo(ox + c1x, oy - c1y, ox + c2x, oy - c2y, ox + x, oy - y);
    }
    void close() override { list.closePath(); }

private:
    DrawList& list;
    float ox, oy;
};

FontPtr runFont(const SvgTextRun& run, const SvgTextPool& pool) {
    FontManager& fonts = FontManager::instance();
    // Starting from the default spec means that an empty or unresolved family keeps the default
    // one, while weight, style and size still come from the run.
    FontSpec spec = fonts.getDefaultFontSpec();
    const std::string_view family = svgPoolText(pool, run.familyOffset, run.familyLength);
    if (!family.empty()) {
        const FontFamilyHandle handle = fonts.resolveFontFamily(family);
        if (handle < kFamilyUnknown) spec.family = handle;
    }
    spec.setWeight(FontSpec::valueToFontWeight(run.fontWeight));
    spec.setStyle(run.italic ? FontStyle::Italic : FontStyle::Normal);
    spec.setSize(run.fontSize);
    return fonts.getFont(spec, 7);
}

GradientHandle runGradient(const SvgTextRun& run, const SvgGradient& g, float x0, float width, DrawList& list) {
    float x1 = g.x1, y1 = g.y1, x2 = g.x2, y2 = g.y2;
    if (!g.userSpace) {
        // Box coordinates are fractions of the measured width and of a height taken from the font
        // size: at size 10 and y 100 the box reaches from 92 to 102.2.
        const float top = run.y - kTextBoxTop * run.fontSize, height = kTextBoxHeight * run.fontSize;
        x1 = x0 + x1 * width, x2 = x0 + x2 * width;
        y1 = top + y1 * height, y2 = top + y2 * height;
    }
    // A single stop gives its colour to both ends. The caller has already turned away gradients
    // without stops.
    if (g.stopCount < 2) return list.createLinearGradient(x1, y1, x2, y2, g.stops[0].color, g.stops[0].color);
    qk::Color colors[SvgGradient::kMaxStops];
    float offsets[SvgGradient::kMaxStops];
    for (int i = 0; i < g.stopCount; ++i) colors[i] = g.stops[i].color, offsets[i] = g.stops[i].offset;
    return list.createMultiStopLinearGradient(x1, y1, x2, y2, colors, offsets, uint32_t(g.stopCount), false);
}

void runToDrawList(const SvgTextRun& run, const SvgTextPool& pool, const std::vector<SvgGradient>& gradients,
                   DrawList& list) {
    const FontPtr font = runFont(run, pool);
    if (!font || font->face == nullptr || font->face->renderer == nullptr) return;
    const std::string_view text = svgPoolText(pool, run.textOffset, run.textLength);
    TextPaintConfig config = FontStash::makeTextConfig(font, run.fill, 17);
    config.letterSpacing = run.letterSpacing;
    const float width = FontStash::textWidth(config, text);
    // Anchor 1 centres the text on x and anchor 2 ends it there: with x 100 and a width of 40, the
    // text starts at 80 or at 60.
    const float x0 = run.x - (run.anchor == 1 ? width / 2 : run.anchor == 2 ? width : 0.0f);
    GlyphRow row;
    // The row is laid out from 0; the emitter adds x0 and the baseline to each glyph's own
    // position.
    FontStash::makeGlyphRow(row, config, 0.0f, text);
    Face* face = font->face;
    bool emitted = false;
    list.beginPath();
    for (const PositionedGlyph& glyph : row.glyphs) {
        // The row's glyph number is a slot in the face's cache, and the renderer needs the glyph
        // index stored in that slot, so a number past the cache is skipped.
        if (glyph.glyph >= face->glyphCache.glyphs.size()) continue;
        GlyphPathEmitter emitter(list, x0 + glyph.x, run.y + float(glyph.y));
        const GlyphIndex index = face->glyphCache.glyphs[glyph.glyph].glyphIndex;
        emitted |= face->renderer->getGlyphOutline(font.get(), index, emitter);
    }
    if (!emitted) return;
    constexpr FillFlags kFlags = ::vg::FillFlags::Concave | ::vg::FillFlags::AntiAliased;
    // Without a usable gradient the run's own colour fills the path. The parser sets that colour
    // to the first stop whenever it stores a gradient index.
    if (run.gradientIndex < 0 || size_t(run.gradientIndex) >= gradients.size() ||
        gradients[size_t(run.gradientIndex)].stopCount < 1) {
        list.fillPath(run.fill, kFlags);
        return;
    }
    const GradientHandle gradient = runGradient(run, gradients[size_t(run.gradientIndex)], x0, width, list);
    if (gradient != 0xFFFF) list.fillPath(gradient, kFlags);
}

} // namespace

bool SvgRenderParams::hides(std::string_view classes) const {
    // The class text is a counted view that need not end in a zero, so it goes to the counted form
    // of the filter.
    return hiddenClasses != nullptr && svgClassRangeHasAnyToken(classes.data(), classes.size(), hiddenClasses);
}

int svgShapeAlphaUnclamped(const svg::Shape& shape) {
    const double scaled = double(shape.opacity) * 255.0;
    // The wide bound keeps a huge opacity from overflowing the int, yet lets values above 255
    // through: an opacity of 2 gives 510, which is why opaqueness is tested with >= 255.
    return int(std::clamp(std::round(scaled), -1e6, 1e6));
}

FillFlags svgFillFlags(const svg::Shape& shape, const SvgRenderParams& params) {
    bool antialias = !params.noFillAntialias;
    // An opaque stroke of a pixel or more hides the fill's edge, and an
    // antialiased fill edge under it would only bleed.
    const bool coveredEdge = shape.stroke.type == svg::PaintType::Color && !params.noStroke &&
                             svgShapeAlphaUnclamped(shape) >= 255 && shape.strokeWidth >= 1.0f &&
                             qk::Color(shape.stroke.color).a() == 255;
    if (coveredEdge) antialias = false;
    FillFlags flags = ::vg::FillFlags::Concave;
    if (antialias) flags |= ::vg::FillFlags::AntiAliased;
    if (shape.fillRule == svg::FillRule::EvenOdd) flags |= ::vg::FillFlags::EvenOdd;
    return flags;
}

StrokeFlags svgStrokeFlags(const svg::Shape& shape, const SvgRenderParams& params) {
    const int join = params.overrideStrokeJoin ? params.strokeJoin : int(shape.lineJoin);
    // Joins 1 and 2 go into the flags as they are. Miter and unknown values add no bit.
    StrokeFlags flags = (join == 1 || join == 2) ? StrokeFlags(join) : 0;
    if (shape.lineCap == svg::LineCap::Round) flags |= kStrokeCapRound;
    if (shape.lineCap == svg::LineCap::Square) flags |= kStrokeCapSquare;
    if (!params.noStrokeAntialias) flags |= ::vg::StrokeFlags::AntiAliased;
    return flags;
}

bool svgStrokeDash(const svg::Shape& shape, DashParameters& dash) {
    const std::vector<float>& entries = shape.strokeDashArray;
    if (entries.empty()) return false;
    const float on = entries[0];
    // A lone entry serves as both dash and gap, so "4" means 4 on and 4 off.
    const float off = entries.size() >= 2 ? entries[1] : on;
    const float period = on + off;
    // The negated comparison also turns away a NaN period, which a plain test for <= 0 would let
    // through.
    if (!(period > 0.0f)) return false;
    // Taking the floor away brings a negative offset into the period. For entries 6 and 2 with
    // offset -3, the period is 8, the ratio 0.75, cycles is -0.375 and the phase becomes 0.625 * 8
    // = 5.
    const float cycles = shape.strokeDashOffset / period;
    dash.dashLength = period;
    dash.dashRatio = on / period;
    // The renderer's phase is a distance along the stroke.
    dash.dashOffset = (cycles - std::floor(cycles)) * period;
    return true;
}

GradientHandle svgPaintGradient(DrawList& list, const svg::Paint& paint, int alpha) {
    if (!paint.gradient || paint.gradient->stops.empty()) return 0xFFFF;
    const svg::Gradient& g = *paint.gradient;
    // Both arrays have room for kMaxStops entries, so later stops are dropped and the last one
    // kept acts as the end.
    const size_t count = std::min<size_t>(g.stops.size(), SvgGradient::kMaxStops);
    qk::Color colors[SvgGradient::kMaxStops];
    float offsets[SvgGradient::kMaxStops];
    for (size_t i = 0; i < count; ++i) colors[i] = scaleAlpha(g.stops[i].color, alpha), offsets[i] = g.stops[i].offset;
    static constexpr float kIdentity[6] = {1, 0, 0, 1, 0, 0};
    // A determinant near 0 means the transform squashes the plane to a line or a point. The
    // gradient's coordinates are then used untransformed.
    const float det = g.xform[0] * g.xform[3] - g.xform[2] * g.xform[1];
    const float* m = std::fabs(det) < 1e-6f ? kIdentity : g.xform;
    if (paint.type == svg::PaintType::RadialGradient) {
        const qk::Vec2T<float> centre = apply(m, g.cx, g.cy);
        // The radius grows by the length of the transformed x axis: r 10 under a scale of 2 gives
        // 20. The result stays a circle even where the y axis is scaled differently.
        const float unit = g.r * std::hypot(m[0], m[1]);
        // The radial form takes two colours, so only the first and last stops count, and their
        // offsets set the inner and outer radius.
        return list.createRadialGradient(centre.x, centre.y, unit * offsets[0], unit * offsets[count - 1], colors[0],
                                         colors[count - 1]);
    }
    const qk::Vec2T<float> start = apply(m, g.x1, g.y1), end = apply(m, g.x2, g.y2);
    if (count == 1) return list.createLinearGradient(start.x, start.y, end.x, end.y, colors[0], colors[0]);
    const bool repeat = g.spread != svg::Spread::Pad;
    return list.createMultiStopLinearGradient(start.x, start.y, end.x, end.y, colors, offsets, uint32_t(count),
                                              repeat);
}

void svgDocumentToDrawList(const svg::Document& document, const SvgRenderParams& params, DrawList& list) {
    for (const svg::Shape& shape : document.shapes) {
        if (!shape.visible || params.hides(shape.classes)) continue;
        addShapePaths(shape, list);
        const int alpha = clampAlpha(svgShapeAlphaUnclamped(shape));
        // Fill and stroke both use the path just recorded, so nothing may begin another path
        // between them. The stroke comes second and lies over the fill.
        fillShape(shape, params, alpha, list);
        strokeShape(shape, params, alpha, list);
    }
}

void svgTextRunsToDrawList(const std::vector<SvgTextRun>& runs, const SvgTextPool& pool,
                           const std::vector<SvgGradient>& gradients, const SvgRenderParams& params,
                           DrawList& list) {
    for (const SvgTextRun& run : runs) {
        if (run.textLength == 0 || params.hides(svgPoolText(pool, run.classOffset, run.classLength))) continue;
        runToDrawList(run, pool, gradients, list);
    }
}

} // namespace zr
