/*
 * Fills the gradient and image pattern tables of the context and returns handles that index them.
 * Linear, box and radial gradients share one record: a box centred on the origin of its own space
 * (half size, corner radius, feather) plus a matrix from the canvas into that space. The create
 * functions differ only in the paint frame and the box they choose. The transform is read at
 * creation, so it must be set before the call; later changes do not reach the stored record.
 */
#include "vg/vg_paint.h"

#include "vg/vg_context.h"
#include "vg/vg_util.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vg {

namespace {

// Stands in for infinity: half the width of a linear gradient's box and how far its centre lies
// behind the start point.
constexpr float kLarge = 100000.0f;

// Applies b first, then a. Elements 0 to 3 are the two axis columns, 4 and 5 the translation. r
// must not be a or b, since r[0] is written before a[0] and b[0] are last read.
void multiply(const float a[6], const float b[6], float r[6]) {
    r[0] = a[0] * b[0] + a[2] * b[1];
    r[1] = a[1] * b[0] + a[3] * b[1];
    r[2] = a[0] * b[2] + a[2] * b[3];
    r[3] = a[1] * b[2] + a[3] * b[3];
    r[4] = a[0] * b[4] + a[2] * b[5] + a[4];
    r[5] = a[1] * b[4] + a[3] * b[5] + a[5];
}

void toMatrix3(const float inv[6], float matrix[9]) {
    const float m[9] = {inv[0], inv[1], 0, inv[2], inv[3], 0, inv[4], inv[5], 1};
    std::memcpy(matrix, m, sizeof(m));
}

// Sets matrix and colours only; extent, radius and feather are still zero and are the caller's to
// fill. When the table is full the handle is already the invalid one, so callers just return it.
Gradient* newGradient(Context* ctx, GradientHandle* handle, const float paint[6], uint32_t in, uint32_t out) {
    Gradient* g = takeGradient(ctx, handle);
    if (g == nullptr) return nullptr;
    storePaintMatrix(ctx, paint, g->matrix);
    colorToFloats(in, g->innerColor);
    colorToFloats(out, g->outerColor);
    return g;
}

} // namespace

Gradient* takeGradient(Context* ctx, GradientHandle* handle) {
    if (ctx->numGradients >= ctx->config.maxGradients) {
        *handle = GradientHandle{};
        return nullptr;
    }
    *handle = GradientHandle{ctx->numGradients, 0};
    Gradient* g = &ctx->gradients[ctx->numGradients++];
    // Clears stopCount and repeat too, so a two-colour gradient carries no stops from an earlier
    // use of the slot.
    std::memset(g, 0, sizeof(Gradient));
    return g;
}

void storePaintMatrix(Context* ctx, const float paint[6], float matrix[9]) {
    float g[6], inv[6];
    // paint leads from gradient space to the caller's coordinates and the transform on to the
    // canvas; the inverse takes a canvas point back.
    multiply(ctx->state().transform, paint, g);
    vgutil::invertMatrix3(g, inv);
    toMatrix3(inv, matrix);
}

GradientHandle ctxCreateLinearGradient(Context* ctx, float sx, float sy, float ex, float ey, uint32_t in,
                                       uint32_t out) {
    float dx = ex - sx, dy = ey - sy;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 1e-4f) {
        dx /= d, dy /= d;
    } else {
        // Ends that nearly coincide give no direction, so the gradient runs along positive y.
        dx = 0, dy = 1;
    }
    // The y axis of this frame follows the gradient, and its origin lies kLarge behind the start.
    // From (0, 0) to (0, 100) the start has y = 100000 and the end 100100; the box edge at 100050
    // falls halfway, with a feather of 100.
    const float paint[6] = {dy, -dx, dx, dy, sx - dx * kLarge, sy - dy * kLarge};
    GradientHandle handle;
    Gradient* g = newGradient(ctx, &handle, paint, in, out);
    if (g == nullptr) return handle;
    g->extent[0] = kLarge;
    g->extent[1] = kLarge + d * 0.5f;
    g->radius = 0;
    g->feather = std::max(d, 1.0f);
    return handle;
}

GradientHandle createLinearGradient(Context* ctx, float sx, float sy, float ex, float ey, uint32_t in,
                                    uint32_t out) {
    return ctxCreateLinearGradient(ctx, sx, sy, ex, ey, in, out);
}

GradientHandle createLinearGradientStops(Context* ctx, float sx, float sy, float ex, float ey,
                                         const uint32_t* colors, const float* offsets, uint32_t count, bool repeat) {
    // Must come before colors[0] and colors[count - 1] are read.
    if (count == 0) return GradientHandle{};
    const GradientHandle handle = ctxCreateLinearGradient(ctx, sx, sy, ex, ey, colors[0], colors[count - 1]);
    if (!isValid(handle)) return handle;
    Gradient& g = ctx->gradients[handle.idx];
    const uint32_t n = std::min<uint32_t>(count, 8);
    for (uint32_t i = 0; i < n; ++i) {
        colorToFloats(colors[i], g.stopColors[i]);
        // Offsets are clamped but not sorted; they keep the order given.
        g.stopOffsets[i] = std::clamp(offsets[i], 0.0f, 1.0f);
    }
    g.stopCount = static_cast<uint8_t>(n);
    g.repeat = repeat ? 1 : 0;
    // Measured in the caller's units, before the transform, with the same floor of 1 as the
    // feather.
    g.length = std::max(std::hypot(ex - sx, ey - sy), 1.0f);
    return handle;
}

GradientHandle ctxCreateBoxGradient(Context* ctx, float x, float y, float w, float h, float r, float feather,
                                    uint32_t in, uint32_t out) {
    // The origin is the centre of the box: x = 10 and w = 40 put it at 30 with a half width of 20.
    const float paint[6] = {1, 0, 0, 1, x + w * 0.5f, y + h * 0.5f};
    GradientHandle handle;
    Gradient* g = newGradient(ctx, &handle, paint, in, out);
    if (g == nullptr) return handle;
    g->extent[0] = w * 0.5f;
    g->extent[1] = h * 0.5f;
    g->radius = r;
    g->feather = std::max(feather, 1.0f);
    return handle;
}

GradientHandle createBoxGradient(Context* ctx, float x, float y, float w, float h, float r, float feather,
                                 uint32_t in, uint32_t out) {
    return ctxCreateBoxGradient(ctx, x, y, w, h, r, feather, in, out);
}

GradientHandle ctxCreateRadialGradient(Context* ctx, float cx, float cy, float innerRadius, float outerRadius,
                                       uint32_t in, uint32_t out) {
    const float paint[6] = {1, 0, 0, 1, cx, cy};
    GradientHandle handle;
    Gradient* g = newGradient(ctx, &handle, paint, in, out);
    if (g == nullptr) return handle;
    // A box whose half size equals its corner radius is a circle. Radii 10 and 30 give a circle of
    // 20 with a feather of 20, which spans 10 to 30.
    const float r = (innerRadius + outerRadius) * 0.5f;
    g->extent[0] = g->extent[1] = r;
    g->radius = r;
    g->feather = std::max(outerRadius - innerRadius, 1.0f);
    return handle;
}

GradientHandle createRadialGradient(Context* ctx, float cx, float cy, float innerRadius, float outerRadius,
                                    uint32_t in, uint32_t out) {
    return ctxCreateRadialGradient(ctx, cx, cy, innerRadius, outerRadius, in, out);
}

ImagePatternHandle ctxCreateImagePattern(Context* ctx, float ox, float oy, float w, float h, float angle,
                                         ImageHandle image) {
    // Checked before a slot is taken, so a refused pattern uses up no table entry.
    if (image == kInvalidImage || ctx->numImagePatterns >= ctx->config.maxImagePatterns) return {};
    const float c = std::cos(angle), s = std::sin(angle);
    const float paint[6] = {c, s, -s, c, ox, oy};
    float g[6], inv[6];
    multiply(ctx->state().transform, paint, g);
    vgutil::invertMatrix3(g, inv);
    // Scales the rows of the inverse so that the picture's width and height become 1: with w = 64,
    // a point 32 along the pattern's x axis maps to 0.5.
    inv[0] /= w, inv[2] /= w, inv[4] /= w;
    inv[1] /= h, inv[3] /= h, inv[5] /= h;
    // The handle takes the count before the next line raises it, so it names the slot being
    // filled.
    const ImagePatternHandle handle{ctx->numImagePatterns, 0};
    ImagePattern& pattern = ctx->imagePatterns[ctx->numImagePatterns++];
    toMatrix3(inv, pattern.matrix);
    pattern.image = image;
    return handle;
}

ImagePatternHandle createImagePattern(Context* ctx, float ox, float oy, float w, float h, float angle,
                                      ImageHandle image) {
    return ctxCreateImagePattern(ctx, ox, oy, w, h, angle, image);
}

} // namespace vg
