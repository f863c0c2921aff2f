/*
 * Converts between the plot's coordinates: frequency, octave, index (the horizontal axis unit),
 * data frame, pixel and value. The index is an octave number when logScale is set and otherwise
 * passes through unchanged, while freqMode or logScale decides whether frames are spread linearly
 * over dataFreqRange or equal the index itself. Pixel conversions are linear over a rectangle, and
 * the value axis uses the one from valueRect. Degenerate ranges and sizes return a fixed fallback
 * instead of dividing by zero.
 */
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <algorithm>
#include <cmath>

namespace zr {

// One unit per doubling, with 440 at 5.75, so 880 gives 6.75. The input must be above zero to give
// a finite result.
double ZRWaveformPlotRoot::freqToOctave(double f) {
    return std::log2(f / 440.0) + 5.75;
}
double ZRWaveformPlotRoot::octaveToFreq(double o) {
    return 440.0 * std::exp2(o - 5.75);
}
qk::RangeT<double> ZRWaveformPlotRoot::freqToOctave(const qk::RangeT<double>& f) {
    return {freqToOctave(f.min), freqToOctave(f.max)};
}
qk::RangeT<double> ZRWaveformPlotRoot::octaveToFreq(const qk::RangeT<double>& o) {
    return {octaveToFreq(o.min), octaveToFreq(o.max)};
}

double ZRWaveformPlotRoot::freqToIndex(double f) const {
    return logScale ? freqToOctave(f) : f;
}
double ZRWaveformPlotRoot::indexToFreq(double x) const {
    return logScale ? octaveToFreq(x) : x;
}
qk::RangeT<double> ZRWaveformPlotRoot::freqToIndex(const qk::RangeT<double>& f) const {
    return {freqToIndex(f.min), freqToIndex(f.max)};
}
qk::RangeT<double> ZRWaveformPlotRoot::indexToFreq(const qk::RangeT<double>& x) const {
    return {indexToFreq(x.min), indexToFreq(x.max)};
}

double ZRWaveformPlotRoot::indexToPixel(double x, const qk::RectT<int>& rect) const {
    const double span = indexRange.max - indexRange.min;
    return span > 0.0 ? rect.x + (x - indexRange.min) * rect.w / span : 0.0;
}

double ZRWaveformPlotRoot::pixelToIndex(int px, const qk::RectT<int>& rect) const {
    if (rect.w < 1) return indexRange.min;
    return indexRange.min + (indexRange.max - indexRange.min) * double(px - rect.x) / double(rect.w);
}

double ZRWaveformPlotRoot::indexToFrame(double x) const {
    if (!logScale && !freqMode) return x;
    const double span = dataFreqRange.max - dataFreqRange.min;
    // Written as a negation so that a NaN span is caught as well as an empty one.
    if (!(span > 0.0)) return 0.0;
    const double g = logScale ? octaveToFreq(x) : x;
    // With dataFreqRange 0..20000 and 1000 frames, 5000 falls on frame 250.
    return (g - dataFreqRange.min) * double(view.numFrames) / span;
}

double ZRWaveformPlotRoot::freqToFrame(double f) const {
    if (!logScale && !freqMode) return f;
    const double span = dataFreqRange.max - dataFreqRange.min;
    return span > 0.0 ? (f - dataFreqRange.min) * double(view.numFrames) / span : 0.0;
}

double ZRWaveformPlotRoot::frameToFreq(double n) const {
    // numFrames is the divisor below; the test comes first, so an empty view gives 0 in the plain
    // mode too.
    if (view.numFrames == 0) return 0.0;
    if (!logScale && !freqMode) return n;
    return dataFreqRange.min + (dataFreqRange.max - dataFreqRange.min) * n / double(view.numFrames);
}

double ZRWaveformPlotRoot::frameToIndex(double n) const {
    if (view.numFrames == 0) return 0.0;
    if (logScale) {
        double g = frameToFreq(n);
        if (g < dataFreqRange.min) g = std::max(dataFreqRange.min, 1e-6);
        return freqToOctave(g);
    }
    return frameToFreq(n);
}

qk::RectT<int> ZRWaveformPlotRoot::valueRect() const {
    qk::RectT<int> rect = getPaddingRect();
    const int units = valueInsetBottom == kUnset ? 0 : valueInsetBottom;
    // Held to rect.h - 1 so that at least one row remains for the values, and to 0 so that the
    // rectangle never grows.
    const int inset = std::max(std::min(dimConv().scaleInt(units), rect.h - 1), 0);
    rect.h -= inset;
    return rect;
}

double ZRWaveformPlotRoot::valueToPixel(double v) const {
    const double span = double(valueLimits.max) - double(valueLimits.min);
    if (!(span > 0.0)) return 0.0;
    const qk::RectT<int> rect = valueRect();
    // Pixels grow downwards, so the maximum lies on the top edge and the minimum on the bottom.
    // For limits -1..1 and a rectangle at y = 0, 200 high, 0.5 gives 50.
    return double(rect.y + rect.h) - double(rect.h) * (v - double(valueLimits.min)) / span;
}

double ZRWaveformPlotRoot::pixelToValue(int py) const {
    const qk::RectT<int> rect = valueRect();
    if (rect.h <= 0) return valueLimits.min;
    return double(valueLimits.min) +
           (double(valueLimits.max) - double(valueLimits.min)) * double(rect.y + rect.h - py) / double(rect.h);
}

int ZRWaveformPlotRoot::numPlotLanes() const {
    return splitChannels && view.numChannels >= 2 ? 2 : 1;
}

qk::RectT<int> ZRWaveformPlotRoot::channelPlotRect(int channel, const qk::RectT<int>& rect) const {
    if (numPlotLanes() < 2) return rect;
    // An odd height gives its spare row to the lower lane: 101 splits into 50 and 51, leaving no
    // gap.
    const int top = rect.h / 2;
    return channel <= 0 ? qk::RectT<int>(rect.x, rect.y, rect.w, top)
                        : qk::RectT<int>(rect.x, rect.y + top, rect.w, rect.h - top);
}

} // namespace zr
