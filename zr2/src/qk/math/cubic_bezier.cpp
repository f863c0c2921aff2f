/*
 * Builds a timing curve's polynomials and inverts the x one, giving the parameter at which y can
 * then be sampled. Each coefficient triple sums to 1, which pins the curve's end at (1, 1).
 */
#include "qk/math/cubic_bezier.h"

#include <cmath>

namespace qk {

CubicBezier::CubicBezier(double x1, double y1, double x2, double y2) {
    cx = 3.0 * x1;
    bx = 3.0 * (x2 - x1) - cx;
    ax = 1.0 - cx - bx;
    cy = 3.0 * y1;
    by = 3.0 * (y2 - y1) - cy;
    ay = 1.0 - cy - by;
}

double CubicBezier::solveCurveX(double x, double epsilon) const {
    constexpr int kNewtonSteps = 8;
    constexpr int kBisectionSteps = 20;
    constexpr double kFlatSlope = 1e-12;

    double t = x;
    for (int i = 0; i < kNewtonSteps; ++i) {
        double error = sampleCurveX(t) - x;
        if (std::fabs(error) < epsilon) {
            return t;
        }
        double slope = sampleCurveDerivativeX(t);
        // Dividing by a nearly flat slope would throw t far away, so bisection takes over.
        if (std::fabs(slope) < kFlatSlope) {
            break;
        }
        t -= error / slope;
    }
    // Bisection restarts from x, not from Newton's last estimate, which may
    // have left the curve's range.
    double lo = 0.0;
    double hi = 1.0;
    t = x;
    for (int i = 0; i < kBisectionSteps; ++i) {
        double s = sampleCurveX(t);
        if (std::fabs(s - x) < epsilon) {
            return t;
        }
        if (x > s) {
            lo = t;
        } else {
            hi = t;
        }
        t = lo + (hi - lo) * 0.5;
    }
    // Reached when 20 halvings did not meet epsilon; the last estimate is returned anyway.
    return t;
}

} // namespace qk
