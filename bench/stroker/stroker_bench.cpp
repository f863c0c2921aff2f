// Meshes from the stroker against cairo drawing the same paths into an image
// surface. Cases: one long polyline (10,000 points) and many short ones (2,000
// of 6 points), each stroked anti-aliased with miter and with round joins, a
// thin hairline stroke, and fills: a convex 10,000-gon and a concave,
// self-intersecting 10,000-point polygon. We stop at the meshes a GPU would
// draw while cairo rasterises every pixel; the ratio is paths per second, ours
// over cairo's.

#include "common/ratio.h"
#include "vg/stroker.h"
#include "vg/vg_allocator.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Builds all paths up front from one seeded generator, then passes each case to two functions that
// read the same Case: ours turns it into stroker calls whose meshes reach a counting callback, and
// peer replays the same points into a cairo context. For every Kind the two must ask for the same
// join, cap, miter limit and fill rule, or the ratio compares different work. The stroker, surface
// and context are created once and shared by all cases, so their creation stays out of the
// timings.
constexpr int kSize = 1024;
constexpr int kRuns = 7;

using Polyline = std::vector<float>;

uint32_t nextRandom(uint32_t& state) {
    // The multiplication and addition wrap modulo 2^32, which unsigned arithmetic defines. The low
    // bits of such a generator repeat after short periods, so the shift drops the lowest eight.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

float uniform(uint32_t& state, float lo, float hi) {
    // Sixteen bits divided by 65535 give a fraction from 0 to 1 with both ends possible, so hi
    // itself can come out.
    return lo + (hi - lo) * float(nextRandom(state) & 0xFFFF) / 65535.0f;
}

// A wandering line that stays on the canvas.
Polyline walk(uint32_t& seed, int points, float step) {
    Polyline xy;
    float x = uniform(seed, 100, kSize - 100), y = uniform(seed, 100, kSize - 100), heading = 0;
    for (int i = 0; i < points; ++i) {
        heading += uniform(seed, -0.6f, 0.6f);
        // Clamping keeps x and y within 10 to 1014. A walk that heads outwards slides along the
        // border until its heading turns, and in a corner it can repeat a point.
        x = std::fmin(std::fmax(x + step * std::cos(heading), 10.0f), kSize - 10.0f);
        y = std::fmin(std::fmax(y + step * std::sin(heading), 10.0f), kSize - 10.0f);
        xy.push_back(x);
        xy.push_back(y);
    }
    return xy;
}

// Returns points around the canvas centre without repeating the first at the end. With wobble 0
// the radius is constant and the outline convex; 0.3 on a radius of 300 moves it between 210 and
// 390, still inside the canvas.
Polyline regular(int points, float radius, float wobble) {
    Polyline xy;
    for (int i = 0; i < points; ++i) {
        const float a = float(i) * 6.2831853f / float(points);
        // The sine advances 7.31 radians a point, about 1.03 more than a full turn, so the radius
        // swings in and out roughly every six points.
        const float r = radius * (1.0f + wobble * std::sin(float(i) * 7.31f));
        xy.push_back(kSize / 2 + r * std::cos(a));
        xy.push_back(kSize / 2 + r * std::sin(a));
    }
    return xy;
}

struct Counter {
    uint64_t vertices = 0;
    uint64_t meshes = 0;
    // Static so that it can serve as a plain function pointer; the Counter travels through the
    // user pointer.
    static void count(void* user, vg::Mesh* mesh) {
        auto* c = static_cast<Counter*>(user);
        c->vertices += mesh->numVertices;
        c->meshes += 1;
    }
};

enum class Kind { StrokeMiter, StrokeRound, Hairline, ConvexFill, ConcaveFill };

struct Case {
    const char* name;
    Kind kind;
    std::vector<Polyline> paths;
};

void ours(vg::Stroker* s, const Case& c, Counter& counter) {
    const vg::FlushCallback cb{&counter, Counter::count};
    for (const Polyline& p : c.paths) {
        // The coordinates lie in x, y pairs, so the point count is half the number of floats.
        const auto n = uint32_t(p.size() / 2);
        switch (c.kind) {
        case Kind::StrokeMiter:
            vg::strokerPolylineStrokeAA(s, p.data(), n, false, 0xFF336699u, 3.0f, vg::LineCap::Butt,
                                        vg::LineJoin::Miter, 4.0f, false, cb);
            break;
        case Kind::StrokeRound:
            vg::strokerPolylineStrokeAA(s, p.data(), n, false, 0xFF336699u, 3.0f, vg::LineCap::Round,
                                        vg::LineJoin::Round, 4.0f, false, cb);
            break;
        case Kind::Hairline:
            vg::strokerPolylineStrokeAAThin(s, p.data(), n, false, 0xFF336699u, vg::LineCap::Butt,
                                            vg::LineJoin::Miter, 4.0f, false, cb);
            break;
        case Kind::ConvexFill: vg::strokerConvexFillAA(s, p.data(), n, 0xFF336699u, cb); break;
        case Kind::ConcaveFill:
            vg::strokerConcaveFillBegin(s);
            vg::strokerConcaveFillAddContour(s, p.data(), n);
            vg::strokerConcaveFillEndAA(s, 0xFF336699u, vg::FillRule::NonZero, cb);
            break;
        }
    }
}

void peer(cairo_t* cr, const Case& c) {
    cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 1.0);
    const bool fill = c.kind == Kind::ConvexFill || c.kind == Kind::ConcaveFill;
    // The hairline call above takes no width, so cairo gets a one-pixel line for it; the other
    // strokes are 3 wide on both sides.
    cairo_set_line_width(cr, c.kind == Kind::Hairline ? 1.0 : 3.0);
    cairo_set_line_join(cr, c.kind == Kind::StrokeRound ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, c.kind == Kind::StrokeRound ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_miter_limit(cr, 4.0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (const Polyline& p : c.paths) {
        // Needs at least one point in every path. Filling or stroking below also clears cairo's
        // current path, so each polyline starts from an empty one.
        cairo_move_to(cr, p[0], p[1]);
        for (size_t i = 2; i < p.size(); i += 2) cairo_line_to(cr, p[i], p[i + 1]);
        if (fill) {
            cairo_close_path(cr);
            cairo_fill(cr);
        } else {
            cairo_stroke(cr);
        }
    }
    // Inside the timed call, so any drawing cairo has put off is finished before the clock stops.
    cairo_surface_flush(cairo_get_target(cr));
}

} // namespace

int main() {
    uint32_t seed = 2026;
    std::vector<Case> cases;
    const Polyline longLine = walk(seed, 10000, 6.0f);
    std::vector<Polyline> shortLines;
    // All walks draw from the same seed in turn, so adding or reordering one changes every path
    // generated after it.
    for (int i = 0; i < 2000; ++i) shortLines.push_back(walk(seed, 6, 12.0f));
    cases.push_back({"stroke_long_miter", Kind::StrokeMiter, {longLine}});
    cases.push_back({"stroke_long_round", Kind::StrokeRound, {longLine}});
    cases.push_back({"stroke_short_miter", Kind::StrokeMiter, shortLines});
    cases.push_back({"stroke_short_round", Kind::StrokeRound, shortLines});
    cases.push_back({"hairline_long", Kind::Hairline, {longLine}});
    cases.push_back({"fill_convex_10k", Kind::ConvexFill, {regular(10000, 400, 0)}});
    cases.push_back({"fill_concave_10k", Kind::ConcaveFill, {regular(10000, 300, 0.3f)}});

    vgu::DefaultAllocator allocator;
    vg::Stroker* s = vg::createStroker(&allocator, 65536);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);

    for (const Case& c : cases) {
        Counter counter;
        ours(s, c, counter); // grows the stroker's arrays once
        // Taken after the single untimed pass, because the timed runs keep adding to the same
        // counter; the rate below needs the vertices of one pass.
        const uint64_t vertices = counter.vertices;
        const double ourSeconds = bench::bestOf(kRuns, [&] { ours(s, c, counter); });
        const double peerSeconds = bench::bestOf(kRuns, [&] { peer(cr, c); });
        std::printf("%-20s %8llu vertices  %7.1f M vertices/s\n", c.name, (unsigned long long)vertices,
                    double(vertices) / ourSeconds * 1e-6);
        bench::printTimeRatio(c.name, ourSeconds, peerSeconds, 20);
    }

    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    vg::destroyStroker(s);
    return 0;
}
