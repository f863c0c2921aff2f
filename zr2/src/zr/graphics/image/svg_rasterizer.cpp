/*
 * Paints a document's shapes onto a temporary cairo surface and converts the result to
 * straight-alpha bytes in the caller's buffer. For each visible shape rasterize loads the outline,
 * then fills it and strokes it on top, with setSource deciding whether each paint applies. The
 * cairo context is shared by all shapes and keeps its state between them, so each shape has to
 * replace the path, source and stroke settings it relies on. Pixels are converted once, after the
 * last shape.
 */
#include "zr/graphics/image/svg_rasterizer.h"

#include "zr/graphics/image/svg_document.h"

#include <cairo.h>

#include <cstring>

namespace zr::svg {

namespace {

// Red sits in the lowest byte and alpha in the highest. Opacity scales alpha alone: 0x80FF0000 at
// opacity 0.5 is full blue with alpha about 0.25.
void colorComponents(uint32_t color, float opacity, double rgba[4]) {
    rgba[0] = (color & 0xFF) / 255.0;
    rgba[1] = ((color >> 8) & 0xFF) / 255.0;
    rgba[2] = ((color >> 16) & 0xFF) / 255.0;
    rgba[3] = ((color >> 24) & 0xFF) / 255.0 * opacity;
}

// The caller must have checked that paint.gradient is set, and owns the returned pattern. Null
// means the gradient's matrix has no inverse.
cairo_pattern_t* makeGradient(const Paint& paint, float opacity) {
    const Gradient& g = *paint.gradient;
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, g.xform[0], g.xform[1], g.xform[2], g.xform[3], g.xform[4], g.xform[5]);
    // Cairo wants the map from user space to pattern space, the reverse of placing the gradient.
    // Inverting before the pattern exists leaves nothing to release on failure.
    if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_pattern_t* pattern = paint.type == PaintType::LinearGradient
                                   ? cairo_pattern_create_linear(g.x1, g.y1, g.x2, g.y2)
                                   : cairo_pattern_create_radial(g.fx, g.fy, 0.0, g.cx, g.cy, g.r);
    for (const GradientStop& stop : g.stops) {
        double c[4];
        colorComponents(stop.color, opacity, c);
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, c[0], c[1], c[2], c[3]);
    }
    const cairo_extend_t extend = g.spread == Spread::Reflect  ? CAIRO_EXTEND_REFLECT
                                  : g.spread == Spread::Repeat ? CAIRO_EXTEND_REPEAT
                                                               : CAIRO_EXTEND_PAD;
    cairo_pattern_set_extend(pattern, extend);
    cairo_pattern_set_matrix(pattern, &matrix);
    return pattern;
}

// False tells the caller to skip the drawing step; the source is then still the one set earlier.
bool setSource(cairo_t* cr, const Paint& paint, float opacity) {
    if (paint.type == PaintType::None) return false;
    if (paint.type == PaintType::Color) {
        double c[4];
        colorComponents(paint.color, opacity, c);
        cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]);
        return true;
    }
    if (!paint.gradient || paint.gradient->stops.empty()) return false;
    cairo_pattern_t* pattern = makeGradient(paint, opacity);
    if (pattern == nullptr) return false;
    // Cairo ties the pattern to the user space in force at this call, so translation and scale
    // must already be set.
    cairo_set_source(cr, pattern);
    // The context holds its own reference, so ours can go.
    cairo_pattern_destroy(pattern);
    return true;
}

void addPaths(cairo_t* cr, const Shape& shape) {
    // Fill and stroke both preserve the path, so the previous shape's outline would otherwise be
    // drawn again.
    cairo_new_path(cr);
    for (const Path& path : shape.paths) {
        const std::vector<float>& p = path.points;
        cairo_move_to(cr, p[0], p[1]);
        // Index 0 and 1 are the start point; each further group of six floats is one curve.
        for (size_t i = 2; i + 5 < p.size(); i += 6)
            cairo_curve_to(cr, p[i], p[i + 1], p[i + 2], p[i + 3], p[i + 4], p[i + 5]);
        // Closing makes the stroke join at the start point instead of ending in two caps.
        if (path.closed) cairo_close_path(cr);
    }
}

void stroke(cairo_t* cr, const Shape& shape) {
    // Widths are in user space and scale with the context: 2 at scale 3 is 6 pixels wide.
    cairo_set_line_width(cr, shape.strokeWidth);
    static const cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
    static const cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    // The enum value is the index, so the tables must stay in the order of the enums.
    cairo_set_line_join(cr, kJoins[static_cast<int>(shape.lineJoin)]);
    cairo_set_line_cap(cr, kCaps[static_cast<int>(shape.lineCap)]);
    cairo_set_miter_limit(cr, shape.miterLimit);
    // Cairo takes doubles. An empty list switches dashing off, which also clears the dashes of an
    // earlier shape.
    std::vector<double> dashes(shape.strokeDashArray.begin(), shape.strokeDashArray.end());
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), shape.strokeDashOffset);
    cairo_stroke_preserve(cr);
}

} // namespace

bool rasterize(const Document& document, float tx, float ty, float scale, unsigned char* rgba, int width,
               int height, int stride) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns an error object rather than null, and it is released in the same way.
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    // Cairo applies the latest call to points first, so translating before scaling leaves tx
    // unscaled: point 10 at scale 2 with tx 5 lands at 25.
    cairo_translate(cr, tx, ty);
    cairo_scale(cr, scale, scale);
    for (const Shape& shape : document.shapes) {
        if (!shape.visible || shape.paths.empty()) continue;
        addPaths(cr, shape);
        if (setSource(cr, shape.fill, shape.opacity)) {
            cairo_set_fill_rule(cr, shape.fillRule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                       : CAIRO_FILL_RULE_WINDING);
            cairo_fill_preserve(cr);
        }
        if (setSource(cr, shape.stroke, shape.opacity)) stroke(cr, shape);
    }
    cairo_destroy(cr);
    // Pending drawing must reach the memory before it is read directly.
    cairo_surface_flush(surface);

    // Cairo keeps premultiplied native-endian ARGB words.
    const unsigned char* source = cairo_image_surface_get_data(surface);
    // Cairo chooses its own row length, which need not equal the caller's stride.
    const int sourceStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = source + static_cast<size_t>(y) * sourceStride;
        unsigned char* out = rgba + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t word;
            // Reading a whole native word makes the shifts below independent of byte order.
            std::memcpy(&word, in + x * 4, 4);
            const uint32_t a = word >> 24;
            // Nothing to recover at zero alpha, and the division below needs a divisor.
            if (a == 0) {
                std::memset(out + x * 4, 0, 4);
                continue;
            }
            const uint32_t channels[3] = {(word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
            // Undoes the premultiplication, rounding to nearest: 64 at alpha 128 gives (16320 +
            // 64) / 128 = 128.
            for (int c = 0; c < 3; ++c)
                out[x * 4 + c] = static_cast<unsigned char>((channels[c] * 255 + a / 2) / a);
            out[x * 4 + 3] = static_cast<unsigned char>(a);
        }
    }
    // Comes after the copy because source points into the surface's memory.
    cairo_surface_destroy(surface);
    return true;
}

void releaseRasterizerCaches() {
    // Must not overlap a rasterize call, whose surface and context are live cairo objects.
    cairo_debug_reset_static_data();
}

} // namespace zr::svg
