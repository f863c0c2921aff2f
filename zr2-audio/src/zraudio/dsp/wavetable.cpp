/*
 * A table read picks two neighbouring frames, takes six taps around the phase in each and joins
 * them by interpolation and a crossfade. The warp functions bend a phase before such a read or
 * shape a value, chosen by mode number; an unlisted mode leaves its input as it is, apart from
 * wrapping the phase. Nothing here keeps state between calls.
 */
#include "zraudio/dsp/wavetable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr::dsp::synth {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

float frac(float v) { return v - std::floor(v); }

// A phase shifted by the frame's offset; outside 0..1 it starts again.
float alignedPhase(float p, float offset) {
    // A sum of 1.25 wraps to 0.25, but -0.25 gives 0 and not 0.75; NaN fails both comparisons and
    // gives 0 too.
    const float q = p + offset;
    const float f = q - std::trunc(q);
    return f >= 0 && f < 1 ? f : 0.0f;
}

} // namespace

float lagrange6(const float s[6], float x) {
    // s[0] .. s[5] are the taps at -2 .. +3.
    const float m2 = s[0], m1 = s[1], s0 = s[2], s1 = s[3], s2 = s[4], s3 = s[5];
    // Coefficients of the polynomial by power of x. It yields s0 at x = 0 and s1 at x = 1, so
    // neighbouring segments meet without a jump.
    const float c0 = s0;
    const float c1 = (m2 - s2) / 12 + 2.0f / 3 * (s1 - m1);
    const float c2 = 13.0f / 12 * m1 - 25.0f / 12 * s0 + 1.5f * s1 - 11.0f / 24 * s2 + s3 / 12 - m2 / 8;
    const float c3 = 5.0f / 12 * s0 - 7.0f / 12 * s1 + 7.0f / 24 * s2 - (m2 + m1 + s3) / 24;
    const float c4 = m2 / 8 - 7.0f / 12 * m1 + 13.0f / 12 * s0 - s1 + 11.0f / 24 * s2 - s3 / 12;
    const float c5 = (s3 - m2) / 24 + 5.0f / 24 * (m1 - s2) + 5.0f / 12 * (s1 - s0);
    return ((((c5 * x + c4) * x + c3) * x + c2) * x + c1) * x + c0;
}

float Wavetable::sampleAtLevel(float phase, int level, float position, bool aligned) const {
    if (frameCount < 1 || data == nullptr || levelCount < 1) return 0;
    const int last = frameCount - 1;
    position = std::max(position, 0.0f);
    const int i = int(position);
    // With five frames, position 2.25 gives a = 2, b = 3 and f = 0.25. From the last frame on, a
    // equals b and f is 0.
    const int a = std::min(i, last), b = i < last ? i + 1 : last;
    const float f = i < last ? position - float(i) : 0.0f;
    level = std::clamp(level, 0, levelCount - 1);
    const int length = levelLength[level];
    const auto frame = [&](int k) { return data + k * frameStride + levelOffset[level]; };
    const auto taps = [&](const float* cycle, float p, float out[6]) {
        const float pos = p * float(length);
        const int m = int(pos);
        // The mask wraps negative indices as well, which needs a power-of-two length: at length 8
        // and phase 0 the taps are 6, 7, 0, 1, 2, 3.
        for (int t = 0; t < 6; ++t) out[t] = cycle[(m - 2 + t) & (length - 1)];
        return pos - float(m);
    };
    const auto offset = [&](int k) { return phaseOffsets != nullptr ? phaseOffsets[k] : 0.0f; };
    float s[6], u[6];
    if (a != b && f != 0) {
        // Aligned frames are read at different fractions x, so each is interpolated by itself
        // before the crossfade.
        if (aligned) {
            const float xa = taps(frame(a), alignedPhase(phase, offset(a)), s);
            const float va = lagrange6(s, xa);
            const float xb = taps(frame(b), alignedPhase(phase, offset(b)), u);
            const float vb = lagrange6(u, xb);
            return va + f * (vb - va);
        }
        const float x = taps(frame(a), phase, s);
        taps(frame(b), phase, u);
        // Both frames share x and the interpolator is linear in its taps, so blending the taps
        // first gives the same value, up to rounding, with one evaluation.
        for (int t = 0; t < 6; ++t) s[t] += f * (u[t] - s[t]);
        return lagrange6(s, x);
    }
    const float x = taps(frame(a), aligned ? alignedPhase(phase, offset(a)) : phase, s);
    return lagrange6(s, x);
}

namespace warp {

float warpPhase(float p, int mode, float b) {
    // c spans -1..1 with b = 0.5 neutral; d is the square curve mirrored, rising fast and then
    // flattening.
    const float c = 2 * (b - 0.5f), d = 1 - (1 - p) * (1 - p);
    float r = p;
    switch (mode) {
    // The factor 0.9 keeps the slope, 1 + 0.9 b cos, above zero, so the phase never runs
    // backwards.
    case 4: r = p + 0.9f * b / kTwoPi * std::sin(kTwoPi * p); break;
    case 44: r = p - 0.9f * b / kTwoPi * std::sin(kTwoPi * p); break;
    case 45: r = p + 0.9f * c / kTwoPi * std::sin(kTwoPi * p); break;
    case 5: r = (1 - b) * p + b * (p < 0.5f ? 2 * p : 2 - 2 * p); break;
    case 6: r = (1 - b) * p + b * p * p; break;
    case 46: r = (1 - b) * p + b * d; break;
    case 47: r = c >= 0 ? (1 - c) * p + c * p * p : (c + 1) * p - c * d; break;
    case 50: r = p + b * ((1 - std::cos(std::numbers::pi_v<float> * p)) / 2 - p); break;
    case 12:
    case 33: {
        // Phase k is where the output reaches 0.5. At b = 1 it is 0.1 in mode 12 and 0.05 in mode
        // 33, so neither divisor gets to zero.
        const float k = mode == 12 ? 0.5f * (1 - 0.8f * b) : 0.5f - 0.45f * b;
        r = p < k ? 0.5f * p / k : 0.5f + 0.5f * (p - k) / (1 - k);
        break;
    }
    case 35:
        if (b > 0) {
            // From nearly 2048 steps down to 2 at b = 1, where a phase of 0.7 is held at 0.5.
            const float s = std::exp2(11 - 10 * b);
            r = std::floor(p * s) / s;
        }
        break;
    default: break;
    }
    return frac(r);
}

float warpShapeIdeal(float v, int mode) {
    const float halfPi = std::numbers::pi_v<float> / 2;
    switch (mode) {
    // The fraction reaches exactly 1 at v = 3 (108 / 108), so the clipping joins without a step.
    case 1: return v < -3 ? -1.0f : v > 3 ? 1.0f : v * (v * v + 27) / (9 * v * v + 27);
    case 2: return std::clamp(v, -1.0f, 1.0f);
    case 3: return std::sin(v);
    // The subtracted constant is tanh(0.2), which keeps 0 at 0; the divisor makes the negative
    // side tend to -1.
    case 22: return (std::tanh(v + 0.2f) - 0.19737533f) / 1.1973753f;
    case 23: return std::copysign(1 - std::exp(-std::fabs(v)), v);
    case 24: return v > halfPi ? 1.0f : v < -halfPi ? -1.0f : std::sin(v);
    case 25: {
        // Folds back beyond ±1 and leaves the range between unchanged: v = 1.5 gives a = 0.625 and
        // a result of 0.5.
        const float a = (v + 1) / 4;
        return 4 * std::fabs(a - std::floor(a + 0.5f)) - 1;
    }
    case 26: return v > 0.5f ? 1.0f : v < -0.5f ? -1.0f : 0.0f;
    case 27: return v >= 0 ? std::tanh(v) : std::tanh(2 * v) / 2;
    case 28: return std::fabs(warpShapeIdeal(v, 1));
    case 29: return v > 1 ? 1.0f : v < -1 ? -1.0f : std::sin(v * halfPi);
    case 30: return v / std::sqrt(v * v + 1);
    // The cubic's slope is zero at ±1, where it reaches ±2/3, so it runs smoothly into the limits.
    case 31: return v > 1 ? 2.0f / 3 : v < -1 ? -2.0f / 3 : v - v * v * v / 3;
    case 32: return v > 1 ? 1.0f : v < -0.6f ? -0.6f : v;
    default: return v;
    }
}

} // namespace warp

} // namespace zr::dsp::synth
