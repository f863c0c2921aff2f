#include "zra/widgets/strip_menu_style.h"

#include <cmath>

namespace zra {

namespace {

constexpr double kX1 = 0.22, kY1 = 1.0, kX2 = 0.36, kY2 = 1.0;

// One coordinate of the curve from (0, 0) to (1, 1) with control values a, b.
double bezier(double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

double bezierSlope(double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

} // namespace

double panelEase(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Newton steps from t, falling back to bisection (x rises monotonically
    // in s because both x control values lie in [0, 1]).
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double err = bezier(kX1, kX2, s) - t;
        if (std::fabs(err) < 1e-7) return bezier(kY1, kY2, s);
        const double d = bezierSlope(kX1, kX2, s);
        if (std::fabs(d) < 1e-6) break;
        s -= err / d;
        if (s < 0 || s > 1) break;
    }
    double lo = 0, hi = 1;
    s = t;
    while (hi - lo > 1e-7) {
        s = (lo + hi) / 2;
        if (bezier(kX1, kX2, s) < t) lo = s;
        else hi = s;
    }
    return bezier(kY1, kY2, (lo + hi) / 2);
}

} // namespace zra
