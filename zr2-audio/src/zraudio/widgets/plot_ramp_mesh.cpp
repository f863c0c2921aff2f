/*
 * Fills the band between each column's upper and lower y with a colour ramp, as a mesh of coloured
 * quads. plotRampMesh collects the gradient's stops, may smooth the upper edge through
 * plotSmoothCurve, solves for the height of each stop in each column, then joins neighbouring
 * columns with quads that flush hands to the draw list. The working buffers belong to the thread
 * and are reused between calls, so the geometry has to be flushed before a call ends.
 */
#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/plot_waveform_pix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zr {

namespace {

constexpr size_t kMaxRampStops = 17;

struct RampStop {
    float position;
    qk::Color color;
};

struct RampScratch {
    std::vector<RampStop> stops;
    std::vector<float> smoothTwice, smoothOnce;
    std::vector<float> heights; // per column, the y of every stop
    std::vector<float> positions;
    std::vector<qk::Color> colors;
    std::vector<uint16_t> indices;
};

// The gradient's stops in increasing order over the whole of 0..1.
void collectStops(qk::Gradient const& gradient, std::vector<RampStop>& out) {
    out.clear();
    if (gradient.stops[0].position > 0.0f) out.push_back({0.0f, gradient.colorAt(0.0f)});
    for (const qk::GradientStop& stop : gradient.stops) {
        // The closing stop at 1 is added after this loop, so the list can hold one entry more than
        // kMaxRampStops.
        if (out.size() == kMaxRampStops) break;
        const float position = std::clamp(stop.position, 0.0f, 1.0f);
        // Positions have to rise strictly. Of several stops at one position, or clamped to it, the
        // first wins.
        if (!out.empty() && !(position > out.back().position)) continue;
        out.push_back({position, stop.color});
    }
    if (!out.empty() && out.back().position < 1.0f) out.push_back({1.0f, gradient.colorAt(1.0f)});
}

void flush(DrawList* list, RampScratch& s) {
    if (s.colors.empty()) return;
    list->indexedTriList(s.positions.data(), nullptr, uint32_t(s.colors.size()), s.colors.data(),
                         uint32_t(s.colors.size()), s.indices.data(), uint32_t(s.indices.size()), 0xFFFF);
    s.positions.clear();
    s.colors.clear();
    s.indices.clear();
}

} // namespace

// Two passes of a running mean over the min values, with the result in smoothTwice and smoothOnce
// as the buffer between them. The window shrinks at the ends and the sum is divided by its real
// length: with radius 1, {0, 3, 6} becomes {1.5, 3, 4.5} after one pass. A radius below 1 leaves
// smoothTwice as a plain copy and smoothOnce untouched.
void plotSmoothCurve(const qk::RangeT<float>* values, int count, int radius, float* smoothTwice, float* smoothOnce) {
    if (count < 1) return;
    for (int i = 0; i < count; ++i) smoothTwice[i] = values[i].min;
    if (radius < 1) return;
    auto box = [count, radius](const float* in, float* out) {
        double sum = 0.0;
        int first = 0, end = 0; // the window [first, end)
        for (int i = 0; i < count; ++i) {
            for (; end <= std::min(count - 1, i + radius); ++end) sum += in[end];
            for (; first < i - radius; ++first) sum -= in[first];
            out[i] = float(sum / double(end - first));
        }
    };
    box(smoothTwice, smoothOnce);
    box(smoothOnce, smoothTwice);
}

void plotRampMesh(DrawList* list, const qk::RectT<int>& rect, const qk::RangeT<float>* ranges, int count,
                  WavePlotParams const& params) {
    if (count < 2 || rect.w < 1 || rect.h < 1) return;
    thread_local RampScratch s;
    collectStops(params.gradient, s.stops);
    const size_t stops = s.stops.size();
    if (stops < 2) return;

    const float top = float(rect.y), height = float(rect.h), invH = 1.0f / height;
    const float m = std::min(params.rampFollow, 1.0f);
    const float depth = std::max(std::clamp(params.rampDepth, 0.0f, 1.0f) * height, 1.0f);
    const float stretch = std::clamp(params.rampStretch, 0.0f, 1.0f);
    // The radius is a share of the column count: rampEven 0.5, rampEvenScale 0.1 and 800 columns
    // give 40.
    const int radius = int(std::lround(std::clamp(params.rampEven, 0.0f, 1.0f) *
                                       std::max(params.rampEvenScale, 0.0f) * float(count)));
    if (radius >= 1) {
        s.smoothTwice.resize(size_t(count));
        s.smoothOnce.resize(size_t(count));
        plotSmoothCurve(ranges, count, radius, s.smoothTwice.data(), s.smoothOnce.data());
    }

    // Where each stop lies in each column: a blend of the rectangle's ramp
    // and one of height z hanging from the reference curve.
    s.heights.resize(size_t(count) * stops);
    for (int i = 0; i < count; ++i) {
        const float a = ranges[i].min, b = ranges[i].max;
        // The smoothed edge can dip below the band, so it is held at b. Without smoothing the
        // buffers may be stale and the raw edge is used.
        const float ref = radius >= 1 ? std::min(s.smoothTwice[size_t(i)], b) : a;
        float* y = s.heights.data() + size_t(i) * stops;
        if (a >= b) {
            std::fill(y, y + stops, a);
            continue;
        }
        const float z = std::max(depth + stretch * (std::max(b - ref, 1.0f) - depth), 1.0f);
        // A stop's position at y is (1 - m) * (y - top) / height + m * (y - ref) / z, which is
        // slope * y - offset; the loop solves this for y. With m = 1, ref = 20 and z = 50, the
        // stop at 0.5 lands on 45.
        const float slope = (1.0f - m) * invH + m / z, offset = (1.0f - m) * top * invH + m * ref / z;
        for (size_t k = 0; k < stops; ++k)
            y[k] = std::clamp(slope != 0.0f ? (s.stops[k].position + offset) / slope : 0.0f, a, b);
        // The first colour has to begin at the band's upper edge, even where its solved height
        // lies lower.
        y[0] = a;
    }

    // Indices are 16 bits wide, so a batch can address at most 65536 vertices.
    const uint32_t batch = std::min<uint32_t>(list->maxBatchVertices(), 65536);
    const float dx = float(rect.w) / float(count);
    for (int i = 0; i + 1 < count; ++i) {
        const float x0 = float(rect.x) + float(i) * dx, x1 = float(rect.x) + float(i + 1) * dx;
        const float* left = s.heights.data() + size_t(i) * stops;
        const float* right = left + stops;
        for (size_t k = 1; k < stops; ++k) {
            // Skipped only when flat on both sides; a piece with height in just one column still
            // tapers to the other.
            if (!(left[k] - left[k - 1] > 0.0f) && !(right[k] - right[k - 1] > 0.0f)) continue;
            if (!s.colors.empty() && s.colors.size() + 4 > batch) flush(list, s);
            const uint16_t base = uint16_t(s.colors.size());
            s.positions.insert(s.positions.end(), {x0, left[k - 1], x1, right[k - 1], x1, right[k], x0, left[k]});
            s.colors.insert(s.colors.end(), {s.stops[k - 1].color, s.stops[k - 1].color, s.stops[k].color,
                                             s.stops[k].color});
            s.indices.insert(s.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                               uint16_t(base + 2), uint16_t(base + 3)});
        }
    }
    flush(list, s);
}

} // namespace zr
