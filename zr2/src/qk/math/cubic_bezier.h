#pragma once

namespace qk {

// CSS-style timing curve: a cubic Bezier from (0, 0) to (1, 1) with two
// control points, kept as the coefficients of its x and y polynomials.
struct CubicBezier {
    double ax = 0;
    double bx = 0;
    double cx = 0;
    double ay = 0;
    double by = 0;
    double cy = 0;

    CubicBezier() = default;
    CubicBezier(double x1, double y1, double x2, double y2);

    double sampleCurveX(double t) const { return ((ax * t + bx) * t + cx) * t; }
    double sampleCurveY(double t) const { return ((ay * t + by) * t + cy) * t; }
    double sampleCurveDerivativeX(double t) const { return (3.0 * ax * t + 2.0 * bx) * t + cx; }

    // Inverts x(t): finds t with |x(t) - x| < epsilon by Newton iteration,
    // falling back to bisection if that does not converge. Does not clamp x
    // and does not compute y; both are up to the caller.
    double solveCurveX(double x, double epsilon) const;
};

} // namespace qk
