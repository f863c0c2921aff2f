/*
 * Turns FreeType bitmaps into premultiplied RGBA, resamples them and writes them out with straight
 * alpha. Scaling averages the premultiplied values, so transparent pixels add no colour to their
 * neighbours; alpha is divided out last, while writing. The two passes of the resampler share one
 * rule for how much of a source cell lies under a destination cell.
 */
#include "zr/graphics/font/color_bitmap.h"

#include <algorithm>
#include <cmath>

namespace zr {

ColorBitmap ColorBitmap::fromFreeType(const uint8_t* buffer, int width, int height, int pitch, bool bgra) {
    ColorBitmap out(width, height);
    for (int y = 0; y < height; ++y) {
        // The offset is signed, so a negative pitch steps upwards from buffer.
        const uint8_t* row = buffer + ptrdiff_t(y) * pitch;
        for (int x = 0; x < width; ++x) {
            uint8_t* p = out.pixel(x, y);
            if (bgra) {
                p[0] = row[x * 4 + 2];
                p[1] = row[x * 4 + 1];
                p[2] = row[x * 4 + 0];
                p[3] = row[x * 4 + 3];
            } else {
                // Coverage 128 gives (128, 128, 128, 128), which is half-transparent white once
                // premultiplied.
                p[0] = p[1] = p[2] = p[3] = row[x];
            }
        }
    }
    return out;
}

namespace {

// Weights of the source cells [i, i + 1) under the destination cell
// [d * step, (d + 1) * step), visited as (index, weight).
template <typename F> void coverCell(int d, double step, int limit, F&& visit) {
    // The end is capped at limit because (d + 1) * step may round past it. Going from 3 cells to
    // 2, step is 1.5: cell 0 takes source 0 whole and half of source 1, cell 1 the other half and
    // source 2.
    const double from = d * step, to = std::min((d + 1) * step, double(limit));
    for (int i = int(from); i < limit && double(i) < to; ++i) {
        const double weight = std::min(to, double(i + 1)) - std::max(from, double(i));
        if (weight > 0.0) visit(i, weight);
    }
}

} // namespace

ColorBitmap ColorBitmap::scaled(int width, int height) const {
    if (width == w && height == h) return *this;
    ColorBitmap out(width, height);
    if (w == 0 || h == 0) return out;
    const double sx = double(w) / width, sy = double(h) / height;
    // Holds the h source rows at the new width, in doubles so that rounding happens once, after
    // the vertical pass.
    std::vector<double> columns(size_t(width) * size_t(h) * 4, 0.0); // horizontal pass
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < width; ++x) {
            double* acc = &columns[(size_t(y) * size_t(width) + size_t(x)) * 4];
            coverCell(x, sx, w, [&](int i, double weight) {
                const uint8_t* p = pixel(i, y);
                for (int c = 0; c < 4; ++c)
                    acc[c] += p[c] * weight;
            });
            // The weights of one cell add up to sx, so this turns the sum into an average.
            for (int c = 0; c < 4; ++c)
                acc[c] /= sx;
        }
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            double acc[4] = {};
            coverCell(y, sy, h, [&](int j, double weight) {
                const double* p = &columns[(size_t(j) * size_t(width) + size_t(x)) * 4];
                for (int c = 0; c < 4; ++c)
                    acc[c] += p[c] * weight;
            });
            uint8_t* q = out.pixel(x, y);
            for (int c = 0; c < 4; ++c)
                q[c] = uint8_t(std::clamp(std::lround(acc[c] / sy), 0L, 255L));
        }
    return out;
}

void ColorBitmap::writeStraightRgba(uint8_t* dst, int pitch) const {
    for (int y = 0; y < h; ++y) {
        uint8_t* row = dst + ptrdiff_t(y) * pitch;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = pixel(x, y);
            const unsigned a = p[3];
            uint8_t* q = row + x * 4;
            // Rounds to nearest through a / 2: colour 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. Colour above its alpha is capped at 255, and alpha 0 gives black instead of a
            // division by zero.
            for (int c = 0; c < 3; ++c)
                q[c] = a == 0 ? 0 : uint8_t(std::min(255u, (p[c] * 255u + a / 2) / a));
            q[3] = uint8_t(a);
        }
    }
}

} // namespace zr
