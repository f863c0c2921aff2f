#pragma once

#include "qk/math/range.h"
#include "zradevice/buffer_view.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zr {

class BufferMips;

// Display values: one (min, max) per pixel column, left to right.
using DisplayValues = std::vector<qk::RangeT<float>>;

// How a column covering one sample or less gets its value. Unknown values
// read as Nearest.
enum class PlotInterpolation : uint32_t { Nearest = 0, Linear = 1, Cubic = 2 };
// How applyFillMode widens the spans. Unknown values read as None.
enum class PlotFillMode : uint32_t { None = 0, ToZero = 1, ToBottom = 2, ToTop = 3 };

// Maps a display position to a fractional frame position; empty is the
// identity.
using IndexMapper = std::function<double(double)>;

// Fills every element of out (its size is the column count) from count
// samples over the positions in range. maxTestSamples (0: no limit) caps
// how many samples a column examines; circular wraps positions outside the
// buffer, otherwise they read the nearest end.
void makeDisplayValues(const float* samples, uint32_t count, qk::RangeT<double> range, DisplayValues& out,
                       bool circular, PlotInterpolation interpolation, int maxTestSamples,
                       IndexMapper const& indexMapper);
// Channel 0 into out[0] and channel 1 into out[1], as far as the view has them.
void makeDisplayValues(BufferView<float const> const& view, qk::RangeT<double> range, DisplayValues (&out)[2],
                       bool circular, PlotInterpolation interpolation, int maxTestSamples,
                       IndexMapper const& indexMapper);
// The same, read from mips (may be null) once columns are at least its
// factor frames wide.
void makeDisplayValues(BufferView<float const> const& view, BufferMips const* mips, qk::RangeT<double> range,
                       DisplayValues (&out)[2], PlotInterpolation interpolation, int maxTestSamples,
                       IndexMapper const& indexMapper);

// Widens every span to reach zero, low or high.
void applyFillMode(PlotFillMode mode, DisplayValues& values, float low, float high);

} // namespace zr
