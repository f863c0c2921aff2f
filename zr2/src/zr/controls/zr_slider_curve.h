#pragma once

// The mapping between a slider's value in [minimum, maximum] and its thumb
// position as a ratio 0..1, bent by a power: a range that crosses 0 is split
// where 0 sits and each side is curved towards 0. The two are inverse to
// each other; a power within 0.0001 of 1 is linear.
namespace zr {

double sliderRatioFromValue(double value, double minimum, double maximum, double power);
double sliderValueFromRatio(double ratio, double minimum, double maximum, double power);

} // namespace zr
