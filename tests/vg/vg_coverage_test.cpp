/*
 * Checks anti-aliased fills and strokes by the coverage they leave in pixels. A table pairs a vg
 * drawing callback with a cairo callback for the same outline; both are turned into kSize by kSize
 * arrays of alpha, which are compared in total and pixel by pixel. The other two tests use numbers
 * instead of cairo: the area of a disc at several device ratios, and the summed alpha of a line
 * thinner than a pixel.
 */
#include "vg_test_support.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

// Coverage of filled and stroked shapes, rendered from the meshes by the
// tests' rasteriser and by cairo from the same outline. Tolerances: total
// coverage within 1.5 %, mean per-pixel difference below 0.02 and no pixel
// more than 0.5 apart. Curves may stray from cairo's by the flattening
// bound (0.375 pixel for cubics at tolerance 0.25) and the two anti-alias
// differently within a pixel of an edge; a missing or misplaced triangle
// shows far beyond these.

namespace {

constexpr int kSize = 120;
constexpr double kPi = 3.14159265358979;

// The outline is written out twice, so a changed number in one callback needs the same change in
// the other. Both must paint opaque black, because the comparison reads alpha as coverage.
struct Shape {
    const char* name;
    std::function<void(vg::Context*)> draw;
    std::function<void(cairo_t*)> reference;
};

// Image surfaces start out transparent, so after opaque black is drawn the alpha of a pixel is its
// coverage from 0 to 1.
std::vector<float> cairoCoverage(const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    draw(cr);
    // Cairo may hold back drawing; the flush must come before the pixel data is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<float> coverage(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // ARGB32 pixels are native-endian 32-bit words with alpha in the top byte. Copying
            // into a uint32_t makes the shift right on either byte order. Rows are stepped by the
            // stride, which cairo chooses.
            uint32_t pixel;
            std::memcpy(&pixel, data + y * stride + 4 * x, 4);
            coverage[y * kSize + x] = float(pixel >> 24) / 255.0f;
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return coverage;
}

void roundedRectCairo(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, cairo_arc would first draw a line from any current point to the
    // start of the arc.
    cairo_new_sub_path(cr);
    // With y pointing down, -pi/2 is the top of the circle, so the corners run clockwise from the
    // top right. Cairo joins consecutive arcs with straight lines, which supplies the edges.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

const uint32_t kAA = vg::StrokeFlags::AntiAliased;

const Shape kShapes[] = {
    {"circle fill",
     [](vg::Context* c) {
         vg::beginPath(c);
         vg::circle(c, 60, 60, 40);
         vg::fillPath(c, 0xFF000000u, vg::FillFlags::AntiAliased);
     },
     [](cairo_t* cr) {
         cairo_arc(cr, 60, 60, 40, 0, 2 * kPi);
         cairo_fill(cr);
     }},
    {"rounded rect fill",
     [](vg::Context* c) {
         vg::beginPath(c);
         vg::roundedRect(c, 10.5f, 20.25f, 90, 70, 16);
         vg::fillPath(c, 0xFF000000u, vg::FillFlags::AntiAliased);
     },
     [](cairo_t* cr) {
         roundedRectCairo(cr, 10.5, 20.25, 90, 70, 16);
         cairo_fill(cr);
     }},
    {"rounded rect border",
     [](vg::Context* c) {
         vg::beginPath(c);
         vg::roundedRect(c, 15, 15, 90, 90, 20);
         vg::strokePath(c, 0xFF000000u, 4, kAA);
     },
     [](cairo_t* cr) {
         roundedRectCairo(cr, 15, 15, 90, 90, 20);
         cairo_set_line_width(cr, 4);
         cairo_stroke(cr);
     }},
    {"cubic stroke, round caps",
     [](vg::Context* c) {
         vg::beginPath(c);
         vg::moveTo(c, 10, 100);
         vg::cubicTo(c, 30, -20, 90, 140, 110, 20);
         // The two ones pair with the round cap and round join set on the cairo side.
         vg::strokePath(c, 0xFF000000u, 6, vg::StrokeFlags::make(1, 1, kAA));
     },
     [](cairo_t* cr) {
         cairo_move_to(cr, 10, 100);
         cairo_curve_to(cr, 30, -20, 90, 140, 110, 20);
         cairo_set_line_width(cr, 6);
         cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
         cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
         cairo_stroke(cr);
     }},
    {"rotated square, mitred border",
     [](vg::Context* c) {
         vg::transformTranslate(c, 60, 60);
         // Translating before rotating turns the square about its own centre at (60, 60), in the
         // same order as the cairo calls.
         vg::transformRotate(c, 0.4f);
         vg::beginPath(c);
         vg::rect(c, -30, -30, 60, 60);
         vg::strokePath(c, 0xFF000000u, 6, vg::StrokeFlags::make(0, 0, kAA));
     },
     [](cairo_t* cr) {
         cairo_translate(cr, 60, 60);
         cairo_rotate(cr, 0.4);
         cairo_rectangle(cr, -30, -30, 60, 60);
         cairo_set_line_width(cr, 6);
         cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
         cairo_stroke(cr);
     }},
    {"scaled ellipse",
     [](vg::Context* c) {
         vg::transformTranslate(c, 60, 60);
         vg::transformScale(c, 4, 4);
         vg::beginPath(c);
         // Under the scale of 4 the radii 12 and 7 become 48 and 28 pixels, the factors cairo
         // applies to a unit circle.
         vg::ellipse(c, 0, 0, 12, 7);
         vg::fillPath(c, 0xFF000000u, vg::FillFlags::AntiAliased);
     },
     [](cairo_t* cr) {
         cairo_translate(cr, 60, 60);
         cairo_scale(cr, 48, 28);
         cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
         // Cairo transforms points as they are added to the path, so dropping the matrix here
         // leaves the ellipse in place.
         cairo_identity_matrix(cr);
         cairo_fill(cr);
     }},
};

TEST(VgCoverage, MeshesCoverWhatCairoCovers) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        // A fresh context per shape keeps the transforms of one entry out of the next.
        vgtest::ContextFixture f;
        f.begin(kSize, kSize);
        shape.draw(f.ctx);
        const vgtest::CapturedFrame frame = f.end();
        const std::vector<float> ours = vgtest::rasterise(frame);
        const std::vector<float> theirs = cairoCoverage(shape.reference);
        const double ourArea = vgtest::sum(ours), theirArea = vgtest::sum(theirs);
        // For the filled circle the area is about 5027 pixels, so the totals may differ by about
        // 75.
        EXPECT_NEAR(ourArea, theirArea, theirArea * 0.015);
        double meanDiff = 0, maxDiff = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            const double d = std::fabs(ours[i] - theirs[i]);
            meanDiff += d;
            maxDiff = std::max(maxDiff, d);
        }
        // The mean runs over all 14400 pixels, empty ones included, so 0.02 allows a summed
        // difference of 288.
        meanDiff /= double(ours.size());
        EXPECT_LT(meanDiff, 0.02);
        EXPECT_LT(maxDiff, 0.5);
    }
}

TEST(VgCoverage, FillsMatchTheirAnalyticAreaAtSeveralRatios) {
    // A disc of radius 18 canvas units drawn at device ratios 1, 2 and 3
    // covers pi r^2 times ratio^2 pixels, less at most its circumference
    // times the flattening tolerance (0.25 / ratio device pixels).
    for (float ratio : {1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(ratio);
        vgtest::ContextFixture f;
        f.begin(kSize, kSize, ratio);
        // Ratio 3 gives a centre of 60 and a radius of 54 pixels, which still fits the 120-pixel
        // canvas.
        vg::transformScale(f.ctx, ratio, ratio);
        vg::beginPath(f.ctx);
        vg::circle(f.ctx, 20, 20, 18);
        vg::fillPath(f.ctx, 0xFF000000u, vg::FillFlags::AntiAliased);
        const double area = vgtest::sum(vgtest::rasterise(f.end()));
        const double r = 18.0 * ratio;
        EXPECT_LE(area, kPi * r * r + 1.0);
        // The allowance is about 28.3 pixels at each ratio, as the circumference grows by the
        // factor that shrinks the tolerance. At ratio 1 the area must lie between about 989.6 and
        // 1018.9.
        EXPECT_GE(area, kPi * r * r - 2 * kPi * r * (0.25 / ratio));
    }
}

TEST(VgCoverage, ThinStrokesCarryTheirCoverageInAlpha) {
    // A line of width 0.5 covers about half a pixel per unit of length.
    vgtest::ContextFixture f;
    f.begin(kSize, kSize);
    vg::beginPath(f.ctx);
    // The y of 10.5 puts the line on the centre of a pixel row, and its length is 100.
    vg::moveTo(f.ctx, 10, 10.5f);
    vg::lineTo(f.ctx, 110, 10.5f);
    vg::strokePath(f.ctx, 0xFF000000u, 0.5f, kAA);
    const double area = vgtest::sum(vgtest::rasterise(f.end()));
    // The expected sum is 25, with results from 18.75 to 31.25 accepted.
    EXPECT_NEAR(area, 100 * 0.5 * 0.5, 100 * 0.5 * 0.5 * 0.25); // alpha x w^2: full coverage x w
}

} // namespace
