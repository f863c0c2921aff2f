#pragma once

#include "zr/controls/zr_svg_text_runs.h"
#include "zr/graphics/render/draw_list.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Parsed SVG shapes and scanned text runs recorded into a draw list in
// document units, once, so painting only adds that list under a scale.
// UI thread (draw lists and fonts).
namespace zr {

namespace svg {
struct Document;
struct Paint;
struct Shape;
} // namespace svg

struct SvgRenderParams {
    bool replaceFillWithStroke = false;
    bool noFill = false;
    bool noFillAntialias = false;
    bool noStroke = false;
    bool noStrokeAntialias = false;
    bool overrideStrokeJoin = false;
    int32_t strokeJoin = 0; // 0 miter, 1 round, 2 bevel
    float widthMultiply = 1.0f;
    // Space-separated class tokens whose shapes and runs are not drawn;
    // the text must outlive the params.
    const char* hiddenClasses = nullptr;
    bool cacheAsBitmap = false;

    bool hides(std::string_view classes) const;
    bool operator==(const SvgRenderParams&) const = default;
};

// Shape opacity x 255 rounded half away from zero, not yet limited.
int svgShapeAlphaUnclamped(const svg::Shape& shape);
// Fill flags: concave, plus antialiased unless an opaque stroke of at least
// a pixel covers the edge, plus even-odd.
FillFlags svgFillFlags(const svg::Shape& shape, const SvgRenderParams& params);
StrokeFlags svgStrokeFlags(const svg::Shape& shape, const SvgRenderParams& params);
// The first two dash entries as period, lit fraction and phase; false
// without dashes or with a period of 0 or less.
bool svgStrokeDash(const svg::Shape& shape, DashParameters& dash);
// A draw-list gradient for a gradient paint with stop alphas scaled by
// alpha / 255; 0xFFFF when the list cannot make one.
GradientHandle svgPaintGradient(DrawList& list, const svg::Paint& paint, int alpha);

void svgDocumentToDrawList(const svg::Document& document, const SvgRenderParams& params, DrawList& list);
// Glyph outlines of each visible run filled with its colour or linear
// gradient; runs whose font or outlines cannot be had are skipped.
void svgTextRunsToDrawList(const std::vector<SvgTextRun>& runs, const SvgTextPool& pool,
                           const std::vector<SvgGradient>& gradients, const SvgRenderParams& params, DrawList& list);

} // namespace zr
