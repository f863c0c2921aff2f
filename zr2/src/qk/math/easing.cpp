/*
 * Holds the easing curves and the table that maps an Easing value to one of them. Most Out curves
 * are their In curve turned by half a turn, 1 - In(1 - x). The InOut and OutIn variants are put
 * together from an In and an Out curve by two templates, so a change to a base curve also changes
 * its combined forms. getEasingFunction is the bounds-checked way into the table.
 */
#include "qk/math/easing.h"

#include <cmath>
#include <numbers>

namespace qk {

namespace {

constexpr double kPi = std::numbers::pi;
// 13 quarter turns: the sine is 1 at x = 1, so the In curve ends at 1, and the Out curve starts at
// 1 - 1 = 0.
constexpr double kElasticK = 13.0 * kPi / 2.0;
// Offset that pins the Expo curves to exact end points.
constexpr double kExpoOffset = 0.0009765625;

using Curve = double (*)(double);

// Both combined forms split at 0.5 and take the second half from 0.5 on.
template <Curve In, Curve Out>
double inOut(double x) {
    // Each half is squeezed to half width and height: for Quad, x = 0.25 gives In(0.5) * 0.5 =
    // 0.125.
    return x < 0.5 ? In(2.0 * x) * 0.5 : 0.5 + Out(2.0 * x - 1.0) * 0.5;
}

template <Curve In, Curve Out>
double outIn(double x) {
    // The same split with the curves swapped: for Quad, x = 0.25 gives Out(0.5) * 0.5 = 0.375.
    return x < 0.5 ? Out(2.0 * x) * 0.5 : 0.5 + In(2.0 * x - 1.0) * 0.5;
}

// Four parabolas that meet at height 1 at 4/11, 8/11 and 0.9, and end at 1. The limits and
// coefficients belong together; changing one alone opens a jump.
double outBounce(double x) {
    if (x < 4.0 / 11.0) {
        return 7.5625 * x * x;
    }
    if (x < 8.0 / 11.0) {
        return 9.075 * x * x - 9.9 * x + 3.4;
    }
    if (x < 0.9) {
        return 12.066481994459833 * x * x - 19.63545706371191 * x + 8.898060941828255;
    }
    return 10.8 * x * x - 20.52 * x + 10.72;
}

double backIn(double x) {
    // The sine term pulls the curve below 0 before it rises to 1: x = 0.5 gives 0.125 - 0.5 =
    // -0.375.
    return x * x * x - x * std::sin(kPi * x);
}

} // namespace

double easeLinear(double x) {
    return x;
}

double easeStep(double x) {
    // The midpoint itself already counts as done, so 0.5 gives 1.
    return x < 0.5 ? 0.0 : 1.0;
}

double easeSmoothStep(double x) {
    // The slope is 6x(1 - x), which is 0 at both ends, so motion starts and stops gently.
    return x * x * (3.0 - 2.0 * x);
}

double easeInQuad(double x) {
    return x * x;
}

double easeOutQuad(double x) {
    double r = 1.0 - x;
    // The In curve mirrored in both axes: x = 0.25 gives 1 - 0.5625 = 0.4375.
    return 1.0 - r * r;
}

double easeInCubic(double x) {
    return x * x * x;
}

double easeOutCubic(double x) {
    double r = 1.0 - x;
    return 1.0 - r * r * r;
}

double easeInQuart(double x) {
    return x * x * x * x;
}

double easeOutQuart(double x) {
    double r = 1.0 - x;
    return 1.0 - r * r * r * r;
}

double easeInQuint(double x) {
    return x * x * x * x * x;
}

double easeOutQuint(double x) {
    double r = 1.0 - x;
    return 1.0 - r * r * r * r * r;
}

double easeInSine(double x) {
    return 1.0 - std::cos(x * kPi / 2.0);
}

double easeOutSine(double x) {
    // Equals 1 - easeInSine(1 - x) with the two ones cancelled.
    return std::cos((1.0 - x) * kPi / 2.0);
}

double easeInExpo(double x) {
    return std::pow(2.0, 10.0 * x - 10.0) - kExpoOffset;
}

double easeOutExpo(double x) {
    return 1.0 + kExpoOffset - std::pow(2.0, -10.0 * x);
}

double easeInCirc(double x) {
    // Needs x within -1..1; beyond that the root is of a negative number and the result is NaN.
    return 1.0 - std::sqrt(1.0 - x * x);
}

double easeOutCirc(double x) {
    double r = 1.0 - x;
    return std::sqrt(1.0 - r * r);
}

double easeInElastic(double x) {
    return std::sin(kElasticK * x) * std::pow(2.0, 10.0 * x - 10.0);
}

double easeOutElastic(double x) {
    return std::sin(-kElasticK * (x + 1.0)) * std::pow(2.0, -10.0 * x) + 1.0;
}

double easeInBack(double x) {
    return backIn(x);
}

double easeOutBack(double x) {
    // Mirrors the dip of backIn into an overshoot: x = 0.5 gives 1.375, so callers must accept
    // values above 1.
    return 1.0 - backIn(1.0 - x);
}

double easeInBounce(double x) {
    return 1.0 - outBounce(1.0 - x);
}

double easeOutBounce(double x) {
    return outBounce(x);
}

double easeInOutQuad(double x) { return inOut<easeInQuad, easeOutQuad>(x); }
double easeOutInQuad(double x) { return outIn<easeInQuad, easeOutQuad>(x); }
double easeInOutCubic(double x) { return inOut<easeInCubic, easeOutCubic>(x); }
double easeOutInCubic(double x) { return outIn<easeInCubic, easeOutCubic>(x); }
double easeInOutQuart(double x) { return inOut<easeInQuart, easeOutQuart>(x); }
double easeOutInQuart(double x) { return outIn<easeInQuart, easeOutQuart>(x); }
double easeInOutQuint(double x) { return inOut<easeInQuint, easeOutQuint>(x); }
double easeOutInQuint(double x) { return outIn<easeInQuint, easeOutQuint>(x); }
double easeInOutSine(double x) { return inOut<easeInSine, easeOutSine>(x); }
double easeOutInSine(double x) { return outIn<easeInSine, easeOutSine>(x); }
// The halves do not quite meet: just below 0.5 the value nears 0.5 - 2^-11, and at 0.5 it is 0.5 +
// 2^-11.
double easeInOutExpo(double x) { return inOut<easeInExpo, easeOutExpo>(x); }
double easeOutInExpo(double x) { return outIn<easeInExpo, easeOutExpo>(x); }
double easeInOutCirc(double x) { return inOut<easeInCirc, easeOutCirc>(x); }
double easeOutInCirc(double x) { return outIn<easeInCirc, easeOutCirc>(x); }
double easeInOutElastic(double x) { return inOut<easeInElastic, easeOutElastic>(x); }
double easeOutInElastic(double x) { return outIn<easeInElastic, easeOutElastic>(x); }
double easeInOutBack(double x) { return inOut<easeInBack, easeOutBack>(x); }
double easeOutInBack(double x) { return outIn<easeInBack, easeOutBack>(x); }
double easeInOutBounce(double x) { return inOut<easeInBounce, easeOutBounce>(x); }
double easeOutInBounce(double x) { return outIn<easeInBounce, easeOutBounce>(x); }

// The order must match the Easing enumerators, as their numbers are the indices. Default and
// Linear share easeLinear. An entry missing at the end would leave a null pointer, not a compile
// error.
const EasingFunction k_easingFunctions[kEasingCount] = {
    easeLinear,       easeStep,         easeLinear,        easeSmoothStep,
    easeInQuad,       easeOutQuad,      easeInOutQuad,     easeOutInQuad,
    easeInCubic,      easeOutCubic,     easeInOutCubic,    easeOutInCubic,
    easeInQuart,      easeOutQuart,     easeInOutQuart,    easeOutInQuart,
    easeInQuint,      easeOutQuint,     easeInOutQuint,    easeOutInQuint,
    easeInSine,       easeOutSine,      easeInOutSine,     easeOutInSine,
    easeInExpo,       easeOutExpo,      easeInOutExpo,     easeOutInExpo,
    easeInCirc,       easeOutCirc,      easeInOutCirc,     easeOutInCirc,
    easeInElastic,    easeOutElastic,   easeInOutElastic,  easeOutInElastic,
    easeInBack,       easeOutBack,      easeInOutBack,     easeOutInBack,
    easeInBounce,     easeOutBounce,    easeInOutBounce,   easeOutInBounce,
};

EasingFunction getEasingFunction(Easing easing) {
    // The unsigned cast turns negative values into huge ones, so a single comparison rejects both
    // ends.
    auto index = static_cast<uint32_t>(easing);
    return index < uint32_t(kEasingCount) ? k_easingFunctions[index] : easeLinear;
}

} // namespace qk
