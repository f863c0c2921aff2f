/*
 * Generates a fixed set of shapes, then lets two painters walk it in the same order (boxes,
 * curves, polygons), one through the vector renderer and one through cairo. The random values come
 * from one running seed, so adding, dropping or reordering a draw changes every value after it.
 * Both painters only read the scene, so it can be built once and painted for any number of frames.
 */
#include "vg/widget_scene.h"

#include <cmath>

namespace bench {

namespace {

constexpr double kPi = 3.14159265358979;

// Unsigned wrap-around makes this a generator modulo 2^32. The low bits of such a generator repeat
// soonest, so eight are dropped; the 24 left fill the colour bytes and leave the top byte free for
// alpha.
uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

float uniform(uint32_t& state, float lo, float hi) {
    return lo + (hi - lo) * float(nextRandom(state) & 0xFFFF) / 65535.0f;
}

void setColor(cairo_t* cr, uint32_t c) {
    cairo_set_source_rgba(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
}

} // namespace

Scene makeScene() {
    Scene scene;
    uint32_t seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        const float x = float(i % 40) * 32, y = float(i / 40) * 32;
        // Braces evaluate left to right, so the radius takes its random number before the fill.
        // Box 999 lands in column 39, row 24 and ends at 1278 x 794.
        scene.boxes.push_back({x + 2, y + 2, 28, 24, uniform(seed, 2, 8), 0xFF000000u | nextRandom(seed),
                               0xFF202020u});
    }
    for (int i = 0; i < 200; ++i) {
        Curve c;
        for (float& v : c.p)
            v = uniform(seed, 0, 800);
        c.color = 0xFF000000u | nextRandom(seed);
        scene.curves.push_back(c);
    }
    for (int i = 0; i < 100; ++i) {
        Polygon p;
        // With radii up to 45, a margin of 50 keeps each star at least 5 pixels inside the canvas.
        const float cx = uniform(seed, 50, 1230), cy = uniform(seed, 50, 750);
        for (int k = 0; k < 14; ++k) {
            const float a = float(k) * 2 * float(kPi) / 14;
            // Inner corners at 20 or less lie well inside the line joining outer ones at 30 or
            // more, which makes the outline concave.
            const float r = k % 2 == 0 ? uniform(seed, 30, 45) : uniform(seed, 10, 20);
            p.points.push_back(cx + r * std::cos(a));
            p.points.push_back(cy + r * std::sin(a));
        }
        p.color = 0xFF000000u | nextRandom(seed);
        scene.polygons.push_back(std::move(p));
    }
    return scene;
}

uint64_t paintScene(vg::Context* ctx, const Scene& scene) {
    uint64_t meshes = 0;
    for (const RoundedBox& b : scene.boxes) {
        vg::beginPath(ctx);
        vg::roundedRect(ctx, b.x, b.y, b.w, b.h, b.r);
        vg::fillPath(ctx, b.fill, vg::FillFlags::AntiAliased);
        vg::strokePath(ctx, b.border, 1.0f, vg::StrokeFlags::AntiAliased);
        meshes += 2;
    }
    for (const Curve& c : scene.curves) {
        vg::beginPath(ctx);
        vg::moveTo(ctx, c.p[0], c.p[1]);
        vg::cubicTo(ctx, c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7]);
        vg::strokePath(ctx, c.color, 2.0f, vg::StrokeFlags::make(1, 1, vg::StrokeFlags::AntiAliased));
        meshes += 1;
    }
    for (const Polygon& p : scene.polygons) {
        vg::beginPath(ctx);
        vg::polyline(ctx, p.points.data(), uint32_t(p.points.size() / 2));
        vg::closePath(ctx);
        vg::fillPath(ctx, p.color, vg::FillFlags::Concave | vg::FillFlags::AntiAliased);
        meshes += 1;
    }
    return meshes;
}

void drawCairo(cairo_t* cr, const Scene& scene) {
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_paint(cr);
    for (const RoundedBox& b : scene.boxes) {
        cairo_new_path(cr);
        // Cairo's angles grow clockwise on screen, so the arcs run from the top right corner round
        // to the top left. Each arc is joined to the previous one by a straight line, and closing
        // the path adds the top edge.
        cairo_arc(cr, b.x + b.w - b.r, b.y + b.r, b.r, -kPi / 2, 0);
        cairo_arc(cr, b.x + b.w - b.r, b.y + b.h - b.r, b.r, 0, kPi / 2);
        cairo_arc(cr, b.x + b.r, b.y + b.h - b.r, b.r, kPi / 2, kPi);
        cairo_arc(cr, b.x + b.r, b.y + b.r, b.r, kPi, 3 * kPi / 2);
        cairo_close_path(cr);
        setColor(cr, b.fill);
        cairo_fill_preserve(cr);
        setColor(cr, b.border);
        // The width stays set on the context, and the curves leave it at 2.0 for the next frame.
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Curve& c : scene.curves) {
        cairo_move_to(cr, c.p[0], c.p[1]);
        cairo_curve_to(cr, c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7]);
        setColor(cr, c.color);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (const Polygon& p : scene.polygons) {
        cairo_move_to(cr, p.points[0], p.points[1]);
        for (size_t k = 2; k < p.points.size(); k += 2)
            cairo_line_to(cr, p.points[k], p.points[k + 1]);
        cairo_close_path(cr);
        setColor(cr, p.color);
        cairo_fill(cr);
    }
    cairo_surface_flush(cairo_get_target(cr));
}

} // namespace bench
