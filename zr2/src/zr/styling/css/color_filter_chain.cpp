/*
 * Runs a filter list over one colour in floating point and rounds to bytes only once, at the end.
 * Sepia and hue rotation mix the colour channels through a matrix, while the others work on each
 * channel by itself. Clamping between steps makes the order matter: 0.8 with brightness 2 then 0.5
 * gives 0.5, while the reverse gives 0.8.
 */
#include "zr/styling/css/color_filter_chain.h"

#include "zr/styling/css/style_sheet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr::css {

namespace {

// Channels run from 0 to 1, and the colour is not multiplied by alpha, so opacity changes only a.
struct Rgba {
    float r, g, b, a;
};

using Matrix3 = float[3][3];

void multiply(Rgba& c, const Matrix3& m) {
    // The old channels are saved first, since every output row needs all three and c is
    // overwritten as the rows are computed.
    const float r = c.r, g = c.g, b = c.b;
    c.r = m[0][0] * r + m[0][1] * g + m[0][2] * b;
    c.g = m[1][0] * r + m[1][1] * g + m[1][2] * b;
    c.b = m[2][0] * r + m[2][1] * g + m[2][2] * b;
}

void sepia(Rgba& c, float amount) {
    static constexpr Matrix3 kSepia = {{0.393f, 0.769f, 0.189f}, {0.349f, 0.686f, 0.168f}, {0.272f, 0.534f, 0.131f}};
    // The fully toned colour is computed on a copy and then blended in: amount 0 changes nothing,
    // 1 gives the full tone and 0.5 lies halfway.
    Rgba toned = c;
    multiply(toned, kSepia);
    c.r += amount * (toned.r - c.r);
    c.g += amount * (toned.g - c.g);
    c.b += amount * (toned.b - c.b);
}

void hueRotate(Rgba& c, float degrees) {
    const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // Each row sums to 1 at any angle, so greys stay as they are, and at 0 degrees the matrix is
    // the identity.
    const Matrix3 m = {
        {0.213f + cs * 0.787f - sn * 0.213f, 0.715f - cs * 0.715f - sn * 0.715f, 0.072f - cs * 0.072f + sn * 0.928f},
        {0.213f - cs * 0.213f + sn * 0.143f, 0.715f + cs * 0.285f + sn * 0.140f, 0.072f - cs * 0.072f - sn * 0.283f},
        {0.213f - cs * 0.213f - sn * 0.787f, 0.715f - cs * 0.715f + sn * 0.715f, 0.072f + cs * 0.928f + sn * 0.072f},
    };
    multiply(c, m);
}

template <class Fn>
void eachChannel(Rgba& c, Fn fn) {
    c.r = fn(c.r);
    c.g = fn(c.g);
    c.b = fn(c.b);
}

void applyOne(Rgba& c, const FilterSpec& f) {
    const float v = f.amount;
    // Filters that blend towards a result use the clamped m, since more than 100% has no meaning
    // there. Brightness, contrast, saturation and the angle use v as given, because larger values
    // are valid.
    const float m = std::clamp(v, 0.0f, 1.0f);
    // Taken before any channel changes, so all three channels move towards the same grey.
    const float lum = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    switch (f.function) {
    case kFilterBrightness: eachChannel(c, [&](float x) { return x * v; }); break;
    // Mid-grey is the fixed point: with amount 2, 0.5 stays and 0.6 becomes 0.7.
    case kFilterContrast: eachChannel(c, [&](float x) { return (x - 0.5f) * v + 0.5f; }); break;
    case kFilterGrayscale: eachChannel(c, [&](float x) { return x + m * (lum - x); }); break;
    // At 1 this is 1 - x, and at 0.5 every channel becomes 0.5.
    case kFilterInvert: eachChannel(c, [&](float x) { return x + m * (1 - 2 * x); }); break;
    case kFilterOpacity: c.a *= m; break;
    case kFilterSaturate: eachChannel(c, [&](float x) { return lum + v * (x - lum); }); break;
    case kFilterSepia: sepia(c, m); break;
    case kFilterHueRotate: hueRotate(c, v); break;
    default: break;
    }
    // NaN needs its own test because std::clamp would let it through, and converting NaN to a byte
    // at the end is undefined.
    auto unit = [](float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); };
    eachChannel(c, unit);
    c.a = unit(c.a);
}

} // namespace

qk::Color applyFilterChainImpl(qk::Color color, const FilterSpec* list, uint8_t count) {
    if (list == nullptr || count == 0) return color;
    Rgba c{color.r() / 255.0f, color.g() / 255.0f, color.b() / 255.0f, color.a() / 255.0f};
    for (uint8_t i = 0; i < count; ++i)
        applyOne(c, list[i]);
    // Adding a half rounds to nearest, and since the input is within 0..1 the largest result,
    // 255.5, still truncates to 255.
    auto byte = [](float x) { return uint8_t(x * 255 + 0.5f); };
    return qk::Color(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

} // namespace zr::css
