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

    // The parameter t at which x(t) equals x within epsilon: Newton steps
    // first, bisection when they stall. x is not clamped; callers clamp and
    // evaluate y themselves.
    double solveCurveX(double x, double epsilon) const;
};

} // namespace qk
