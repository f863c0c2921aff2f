/*
 * Turns a range of sample positions into one min/max pair per pixel column. Columns wider than one
 * sample scan the samples they cover, and narrower ones interpolate a single value. When a pyramid
 * is given and the columns are wide enough, the work goes to BufferMips instead. applyFillMode is
 * a separate step to run on the finished spans.
 */
#include "zraudio/dsp/display_values.h"

#include "zraudio/dsp/buffer_mips.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Positions far outside any buffer are held where they still convert.
constexpr double kPositionLimit = 0x1p62;

int64_t toIndex(double position) {
    // The negated test also catches NaN, which then gets the lower limit. Staying at 2^62 leaves
    // room to add small offsets to an index without overflow.
    if (!(position > -kPositionLimit)) return int64_t(-kPositionLimit);
    return int64_t(std::min(position, kPositionLimit));
}

int toInt(double value) {
    return int(std::clamp(value, -2147483648.0, 2147483647.0));
}

struct SampleReader {
    const float* samples;
    int64_t count;
    bool circular;

    float operator()(int64_t i) const {
        if (circular) {
            int64_t r = i % count;
            // The remainder takes the sign of i: with count 10, index -3 gives -3 and then 7.
            if (r < 0) r += count;
            return samples[r];
        }
        return samples[std::clamp<int64_t>(i, 0, count - 1)];
    }
};

float interpolate(SampleReader const& sample, int64_t i0, float t, PlotInterpolation interpolation) {
    switch (interpolation) {
    case PlotInterpolation::Linear: return (1.0f - t) * sample(i0) + t * sample(i0 + 1);
    case PlotInterpolation::Cubic: {
        // A uniform cubic B-spline, which smooths and does not pass through the samples: at t = 0
        // a lone peak of 1 between zeros reads 2/3.
        const float p0 = sample(i0 - 1), p1 = sample(i0), p2 = sample(i0 + 1), p3 = sample(i0 + 2);
        const float a3 = (p1 - p2) / 2.0f + (p3 - p0) / 6.0f, a2 = (p0 + p2) / 2.0f - p1;
        const float a1 = (p2 - p0) / 2.0f, a0 = (p0 + p2) / 6.0f + p1 * (2.0f / 3.0f);
        return ((a3 * t + a2) * t + a1) * t + a0;
    }
    default: return sample(i0);
    }
}

} // namespace

void makeDisplayValues(const float* samples, uint32_t count, qk::RangeT<double> range, DisplayValues& out,
                       bool circular, PlotInterpolation interpolation, int maxTestSamples,
                       IndexMapper const& indexMapper) {
    // With no samples out keeps its old contents; SampleReader needs count above 0 for its
    // remainder and its clamp.
    if (count == 0 || out.empty()) return;
    const SampleReader sample{samples, int64_t(count), circular};
    const double step = (range.max - range.min) / double(out.size());
    double p = range.min;
    for (qk::RangeT<float>& column : out) {
        const double next = p + step, end = std::min(range.max, next);
        // The width comes from the unclipped end, so a last column cut short at range.max is still
        // treated like the others.
        double s = p, e = end, width = step;
        if (indexMapper) {
            s = indexMapper(p);
            width = indexMapper(next) - s;
            e = indexMapper(end);
        }
        // Rounds outwards to take in partly covered samples. Range 0 to 10 over 4 columns steps by
        // 2.5, so column 1 runs from 2.5 to 5 and scans samples 2, 3 and 4.
        const int64_t i0 = toIndex(std::trunc(s));
        int64_t i1 = toIndex(std::ceil(e));
        // The limit keeps the first samples of the column and ignores the rest.
        if (maxTestSamples != 0) i1 = std::min(i1, i0 + maxTestSamples);
        if (width > 1.0) {
            column = {sample(i0), sample(i0)};
            for (int64_t i = i0 + 1; i < i1; ++i) {
                const float v = sample(i);
                if (v < column.min) column.min = v;
                if (v > column.max) column.max = v;
            }
        } else {
            const float v = interpolate(sample, i0, float(s - double(i0)), interpolation);
            column = {v, v};
        }
        p = next;
    }
}

void makeDisplayValues(BufferView<float const> const& view, qk::RangeT<double> range, DisplayValues (&out)[2],
                       bool circular, PlotInterpolation interpolation, int maxTestSamples,
                       IndexMapper const& indexMapper) {
    // An output with no matching channel in the view is left untouched.
    for (uint32_t c = 0; c < std::min(view.numChannels, 2u); ++c)
        makeDisplayValues(view.channels[c], view.numFrames, range, out[c], circular, interpolation, maxTestSamples,
                          indexMapper);
}

void makeDisplayValues(BufferView<float const> const& view, BufferMips const* mips, qk::RangeT<double> range,
                       DisplayValues (&out)[2], PlotInterpolation interpolation, int maxTestSamples,
                       IndexMapper const& indexMapper) {
    // out[0] sets the column width for both channels. If it is empty the width is 0, which is
    // below any factor, so the plain path runs.
    const double perColumn = out[0].empty() ? 0.0 : (range.max - range.min) / double(out[0].size());
    const bool useMips = mips != nullptr && !mips->levels.empty() && perColumn >= double(mips->factor);
    if (!useMips) {
        makeDisplayValues(view, range, out, false, interpolation, maxTestSamples, indexMapper);
        return;
    }
    const uint32_t channels = std::min(view.numChannels, 2u);
    if (channels == 0) return;
    if (indexMapper) {
        double p = range.min;
        for (size_t i = 0; i < out[0].size(); ++i) {
            const double a = indexMapper(p);
            p += perColumn;
            const double b = indexMapper(p);
            // A mapping may run backwards, so the two ends are sorted before they are rounded
            // outwards.
            const int64_t lo = toIndex(std::floor(std::min(a, b))), hi = toIndex(std::ceil(std::max(a, b)));
            for (uint32_t c = 0; c < channels; ++c)
                if (i < out[c].size()) out[c][i] = mips->minMax(lo, hi, c);
        }
        return;
    }
    // The pyramid takes whole frames, so the range is widened: 10.5 to 90.2 becomes start 10 and
    // length 81. The pyramid must hold every channel used here, as its makeDisplayValues does not
    // check the channel.
    const double start = std::floor(range.min), length = std::ceil(range.max) - start;
    for (uint32_t c = 0; c < channels; ++c)
        mips->makeDisplayValues(toInt(start), toInt(length), int(out[0].size()), c, out[c]);
}

void applyFillMode(PlotFillMode mode, DisplayValues& values, float low, float high) {
    for (qk::RangeT<float>& span : values) {
        switch (mode) {
        case PlotFillMode::ToZero:
            // A span of 0.2 to 0.5 becomes 0 to 0.5, and -0.5 to -0.2 becomes -0.5 to 0; one that
            // already straddles zero is unchanged.
            if (span.min > 0.0f) span.min = 0.0f;
            else if (span.max < 0.0f) span.max = 0.0f;
            break;
        case PlotFillMode::ToBottom: span.min = low; break;
        case PlotFillMode::ToTop: span.max = high; break;
        default: return;
        }
    }
}

} // namespace zr
