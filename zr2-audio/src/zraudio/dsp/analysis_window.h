#pragma once

#include <vector>

namespace zr::dsp {

// The floor keeps silence finite: no level reads below -600 dB.
constexpr float kDecibelFloor = 1e-30f;

// 20 log10 of a magnitude, floored.
float magnitudeToDecibels(float magnitude);

// Blackman window of n points; with normaliseMean its mean is 1, so a
// full-scale sine reads 0 dB after the usual 2/N scaling.
void buildBlackmanWindow(std::vector<float>& window, int n, bool normaliseMean);

} // namespace zr::dsp
