#pragma once

#include <cstdint>

namespace qk {

// Named easing curves. The numbers are stored in resources and properties by
// keyword, and index k_easingFunctions directly.
enum class Easing : int32_t {
    Default = 0,
    Step,
    Linear,
    SmoothStep,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseOutInQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseOutInCubic,
    EaseInQuart,
    EaseOutQuart,
    EaseInOutQuart,
    EaseOutInQuart,
    EaseInQuint,
    EaseOutQuint,
    EaseInOutQuint,
    EaseOutInQuint,
    EaseInSine,
    EaseOutSine,
    EaseInOutSine,
    EaseOutInSine,
    EaseInExpo,
    EaseOutExpo,
    EaseInOutExpo,
    EaseOutInExpo,
    EaseInCirc,
    EaseOutCirc,
    EaseInOutCirc,
    EaseOutInCirc,
    EaseInElastic,
    EaseOutElastic,
    EaseInOutElastic,
    EaseOutInElastic,
    EaseInBack,
    EaseOutBack,
    EaseInOutBack,
    EaseOutInBack,
    EaseInBounce,
    EaseOutBounce,
    EaseInOutBounce,
    EaseOutInBounce,
};

constexpr int kEasingCount = 44;

// Maps linear progress (normally 0..1, not clamped) to eased progress.
using EasingFunction = double (*)(double);

extern const EasingFunction k_easingFunctions[kEasingCount];

// Any value outside the table gives easeLinear.
EasingFunction getEasingFunction(Easing easing);

double easeLinear(double x);
double easeStep(double x);
double easeSmoothStep(double x);

double easeInQuad(double x);
double easeOutQuad(double x);
double easeInOutQuad(double x);
double easeOutInQuad(double x);
double easeInCubic(double x);
double easeOutCubic(double x);
double easeInOutCubic(double x);
double easeOutInCubic(double x);
double easeInQuart(double x);
double easeOutQuart(double x);
double easeInOutQuart(double x);
double easeOutInQuart(double x);
double easeInQuint(double x);
double easeOutQuint(double x);
double easeInOutQuint(double x);
double easeOutInQuint(double x);
double easeInSine(double x);
double easeOutSine(double x);
double easeInOutSine(double x);
double easeOutInSine(double x);
// Expo curves are shifted by 2^-10 to hit 0 exactly at the start of In and
// 1 exactly at the end of Out. The price: In reaches only 1 - 2^-10 at x = 1
// and Out begins at 2^-10.
double easeInExpo(double x);
double easeOutExpo(double x);
double easeInOutExpo(double x);
double easeOutInExpo(double x);
double easeInCirc(double x);
double easeOutCirc(double x);
double easeInOutCirc(double x);
double easeOutInCirc(double x);
double easeInElastic(double x);
double easeOutElastic(double x);
double easeInOutElastic(double x);
double easeOutInElastic(double x);
double easeInBack(double x);
double easeOutBack(double x);
double easeInOutBack(double x);
double easeOutInBack(double x);
double easeInBounce(double x);
double easeOutBounce(double x);
double easeInOutBounce(double x);
double easeOutInBounce(double x);

} // namespace qk
