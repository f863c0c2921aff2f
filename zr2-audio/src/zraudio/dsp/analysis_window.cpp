/*
 * Turns magnitudes into decibels and builds Blackman windows for spectrum analysis.
 */
#include "zraudio/dsp/analysis_window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr::dsp {

float magnitudeToDecibels(float magnitude) {
    return 20.0f * std::log10(std::max(magnitude, kDecibelFloor));
}

void buildBlackmanWindow(std::vector<float>& window, int n, bool normaliseMean) {
    window.assign(size_t(std::max(n, 0)), 1.0f);
    // A single point stays 1, which also keeps n - 1 from being a zero divisor.
    if (n < 2) return;
    const double step = 2.0 * std::numbers::pi / double(n - 1);
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
        window[size_t(j)] = float(0.42 - 0.5 * std::cos(step * j) + 0.08 * std::cos(2.0 * step * j));
        sum += window[size_t(j)];
    }
    if (!normaliseMean || sum <= 0.0) return;
    // Brings the sum to n: 100 points summing to 42 are scaled by about 2.38.
    const float gain = float(double(n) / sum);
    for (float& w : window) w *= gain;
}

} // namespace zr::dsp
