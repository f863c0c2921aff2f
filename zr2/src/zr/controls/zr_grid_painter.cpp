#include "zr/controls/zr_grid_painter.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr int kLevelMultiplier[Grid::kLevels] = {1, 4, 16};

// Design units to pixels only when the converter changes anything.
double toPixels(double v, qk::DimensionConverter converter) {
    if (v == 0 || v <= Grid::kUnset || converter.srcDpi == converter.dstDpi || converter.srcDpi == 0) return v;
    return v * double(converter.dstDpi) / double(converter.srcDpi);
}

int roundHalfAway(double v) { return v >= 0 ? int(v + 0.5) : int(v - 0.5); }

struct Axis {
    double minimum, maximum, step;
    int origin, extent; // the rect's pixels along the axis
};

// The lines of one level along one axis; draw(position, thickness) draws a
// line that survived the clip.
template <class Draw> void paintAxis(const Axis& a, int level, int thickness, Draw draw) {
    const int m = kLevelMultiplier[level];
    const double span = a.maximum - a.minimum;
    const int64_t base = int64_t(std::floor(a.minimum / a.step));
    int64_t k = m * (base / m);
    for (double v = double(k) * a.step; v < a.maximum; v += m * a.step, k += m) {
        // A line of a coarser level is drawn by that level only.
        if (level != Grid::kLevels - 1 && k % (4 * m) == 0) continue;
        int start = a.origin - thickness / 2 + roundHalfAway((v - a.minimum) * a.extent / span);
        int end = start + thickness;
        start = std::max(start, a.origin);
        end = std::min(end, a.origin + a.extent);
        if (end > start) draw(start, end - start);
    }
}

} // namespace

double Grid::getGridStep(double& step, int& exponent, double span, double pixels, double spacingPx) {
    exponent = int(std::ceil(std::log2(spacingPx * span / pixels)));
    step = std::ldexp(1.0, exponent);
    return step;
}

void Grid::paintGrid(DrawList& list, const qk::Vec4T<double>& range, const qk::RectT<int>& rect,
                     qk::DimensionConverter converter) const {
    const double dx = range.z - range.x, dy = range.w - range.y;
    if (!(dx >= 1) || !(dy >= 1) || rect.w < 1 || rect.h < 1) return;
    const double g = toPixels(spacing, converter);
    // An unset or empty spacing has no steps to draw.
    if (!(g > 0)) return;
    double hx = 0, hy = 0;
    int exponent = 0;
    getGridStep(hx, exponent, dx, rect.w, g);
    getGridStep(hy, exponent, dy, rect.h, g);
    const Axis xAxis{range.x, range.z, hx, rect.x, rect.w};
    const Axis yAxis{range.y, range.w, hy, rect.y, rect.h};
    for (int level = 0; level < kLevels; ++level) {
        const int m = kLevelMultiplier[level];
        if (!(hx * m > 0) || !(hy * m > 0)) continue;
        const int thickness = roundHalfAway(toPixels(levels[level].width, converter));
        const qk::Color color = levels[level].color;
        paintAxis(xAxis, level, thickness, [&](int x, int w) { list.fillQuad(float(x), float(rect.y), float(w), float(rect.h), color); });
        paintAxis(yAxis, level, thickness, [&](int y, int h) { list.fillQuad(float(rect.x), float(y), float(rect.w), float(h), color); });
    }
}

} // namespace zr
