/*
 * Converts between axis positions and fractional FFT bins, in octaves or linearly.
 */
#include "zraudio/dsp/spectrogram_axis.h"

#include <cmath>

namespace zr {

SpectrogramAxis::SpectrogramAxis(bool logarithmic, double sampleRate, int binCount, int columns)
    : log(logarithmic), lowestFraction(100.0 / (sampleRate > 0.0 ? sampleRate / 2.0 : 22050.0)),
      span(logarithmic ? std::log2(1.0 / lowestFraction) : double(binCount)), bins(binCount), width(columns) {}

double SpectrogramAxis::positionToBin(double position) const {
    return log ? std::exp2(position) * lowestFraction * bins : position;
}

double SpectrogramAxis::binToPosition(double bin) const {
    return log ? std::log2(bin / (lowestFraction * bins)) : bin;
}

} // namespace zr
