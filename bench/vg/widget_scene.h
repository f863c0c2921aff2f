#pragma once

// The widget-like scene the renderer benchmarks draw: 1,000 rounded
// rectangles with borders, 200 stroked cubic curves and 100 concave
// polygons, all anti-aliased, within 1280 x 800 pixels; drawn through the
// vector renderer or by cairo.

#include "vg/vg.h"

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace bench {

struct RoundedBox {
    float x, y, w, h, r;
    uint32_t fill, border;
};
struct Curve {
    float p[8];
    uint32_t color;
};
struct Polygon {
    std::vector<float> points;
    uint32_t color;
};

struct Scene {
    std::vector<RoundedBox> boxes;
    std::vector<Curve> curves;
    std::vector<Polygon> polygons;
};

// The same scene every time (a fixed seed).
Scene makeScene();

// Paints the scene into the viewport the caller has begun; answers the
// number of meshes (every fill and stroke is one).
uint64_t paintScene(vg::Context* ctx, const Scene& scene);

// Cairo paints the scene over white, then flushes the surface.
void drawCairo(cairo_t* cr, const Scene& scene);

} // namespace bench
