/*
 * Bends a segment in two steps: the curve setting becomes an exponential bias, and the bias then
 * maps the time fraction to a height fraction for each straight piece added to the path.
 */
#include "zraudio/widgets/env_curve.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace zr {

float curveToBias(float curve) {
    // The clamp keeps atanh finite at curve 1 or -1; curve 0 gives about 0.097, a slight bend.
    const double z = std::clamp(curve + 0.01 * (1 - double(curve) * curve), -0.99996, 0.99996);
    double k = 10.102 * std::atanh(z);
    if (z > 0) k *= 1 - 0.04 * (1 - z * z);
    return float(k);
}

float biasedFraction(float t, float k) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (std::fabs(k) < 0.0001f) return t;
    const double kd = k, td = t;
    if (k > 0) return float((1 - std::exp(-kd * td)) / (1 - std::exp(-kd)));
    return float((std::exp(kd) - std::exp(kd * (1 - td))) / (std::exp(kd) - 1));
}

void addBiasedSegment(DrawList* list, float x0, float y0, float x1, float y1, float bias) {
    for (int i = 1; i <= 18; ++i) {
        const float t = float(i) / 18;
        list->lineTo(x0 + (x1 - x0) * t, y0 + (y1 - y0) * biasedFraction(t, bias));
    }
}

} // namespace zr
