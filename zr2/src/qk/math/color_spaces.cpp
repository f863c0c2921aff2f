/*
 * Converts between a Color, read as four channel bytes, and float HSV, HSL, CMYK and RGB forms.
 * The constructors that take a Color spread its channels through channelsOf and derive their own
 * model from the largest and smallest of them. The way back runs through the setFrom functions,
 * which compute red, green and blue and end in setFloat. Hue travels as a fraction of a turn in
 * both directions.
 */
#include "qk/math/color_spaces.h"

#include <algorithm>
#include <cmath>

namespace qk {

namespace {

struct Channels {
    float r;
    float g;
    float b;
    float a;
};

Channels channelsOf(Color c) {
    return {colorFloatFromByte(c.r()), colorFloatFromByte(c.g()), colorFloatFromByte(c.b()),
            colorFloatFromByte(c.a())};
}

float max3(float a, float b, float c) {
    return std::max(a, std::max(b, c));
}

float min3(float a, float b, float c) {
    return std::min(a, std::min(b, c));
}

float clamp01(float v) {
    // NaN passes through; the byte rule turns it into 0.
    return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v);
}

} // namespace

ColorHSVA::ColorHSVA(Color color) {
    Channels c = channelsOf(color);
    // Hexagonal hue without branches per sector and without division by zero:
    // greys get hue 0 and saturation 0.
    float k = c.g < c.b ? -1.0f : 0.0f;
    float maxGB = std::max(c.g, c.b);
    // k picks the base of the hue: pure blue starts at -1 from the green/blue test and becomes
    // -1/3 + 1 = 2/3 here.
    if (c.r < maxGB) {
        k = -1.0f / 3.0f - k;
    }
    value = max3(c.r, c.g, c.b);
    float chroma = value - min3(c.r, c.g, c.b);
    // The sum is negative for some sectors, and fabs folds it back: r 1, g 0, b 0.5 gives 0.5 / 6
    // - 1 = -0.917, so hue 0.917.
    hue = std::fabs((std::min(c.r, maxGB) - std::min(c.g, c.b)) / (6.0f * chroma + 1e-20f) + k);
    saturation = chroma / (value + 1e-20f);
    alpha = c.a;
}

ColorHSLA::ColorHSLA(Color color) {
    Channels c = channelsOf(color);
    float mx = max3(c.r, c.g, c.b);
    float mn = min3(c.r, c.g, c.b);
    lightness = (mx + mn) * 0.5f;
    float d = mx - mn;
    hue = 0.0f;
    saturation = 0.0f;
    if (d > 0.0f) {
        // Chroma is divided by the largest chroma this lightness allows; min keeps float rounding
        // from lifting the result above 1.
        saturation = lightness > 0.5f ? std::min(d / (2.0f - (mx + mn)), 1.0f) : std::min(d / (mx + mn), 1.0f);
        if (mx == c.r) {
            hue = (c.g - c.b) / d;
        } else if (mx == c.g) {
            hue = (c.b - c.r) / d + 2.0f;
        } else {
            hue = (c.r - c.g) / d + 4.0f;
        }
        hue *= 1.0f / 6.0f;
        // Only the red branch goes negative, when blue exceeds green: r 1, g 0, b 0.5 gives
        // -0.083, stored as 0.917.
        if (hue < 0.0f) {
            hue += 1.0f;
        }
    }
    alpha = c.a;
}

float ColorHSLA::hue2RGB(float p, float q, float t) {
    if (t < 0.0f) {
        t += 1.0f;
    }
    if (t > 1.0f) {
        t -= 1.0f;
    }
    // The channel climbs from p to q over the first sixth of a turn, holds q up to one half, falls
    // back to p by two thirds and stays there.
    if (t < 1.0f / 6.0f) {
        return p + (q - p) * 6.0f * t;
    }
    if (t < 0.5f) {
        return q;
    }
    if (t < 2.0f / 3.0f) {
        return p + (q - p) * 6.0f * (2.0f / 3.0f - t);
    }
    return p;
}

ColorCMYK::ColorCMYK(Color color) {
    Channels c = channelsOf(color);
    float x = max3(c.r, c.g, c.b);
    black = 1.0f - x;
    // Near black x is almost 0, so the inks are set to 0 instead of dividing by it.
    if (black >= 0.999999f) {
        black = 1.0f;
        cyan = magenta = yellow = 0.0f;
    } else {
        float inv = 1.0f / x;
        // Inks are relative to the brightest channel: r 0.5, g 0.25, b 0 gives black 0.5, cyan 0,
        // magenta 0.5, yellow 1.
        cyan = (x - c.r) * inv;
        magenta = (x - c.g) * inv;
        yellow = (x - c.b) * inv;
    }
    alpha = c.a;
}

ColorRGBf::ColorRGBf(Color color) {
    Channels c = channelsOf(color);
    red = c.r;
    green = c.g;
    blue = c.b;
    alpha = c.a;
}

ColorRGBf::ColorRGBf(const ColorHSLA& hsla) : ColorRGBf(Color(hsla)) {}

ColorRGBf::ColorRGBf(const ColorHSVA& hsva) : ColorRGBf(Color(hsva)) {}

Color::Color(const ColorHSVA& hsva) {
    setFromHSVA(hsva.hue, hsva.saturation, hsva.value, hsva.alpha);
}

Color::Color(const ColorHSLA& hsla) {
    setFromHSLA(hsla.hue, hsla.saturation, hsla.lightness, hsla.alpha);
}

Color::Color(const ColorCMYK& cmyk) {
    setFromCMYK(cmyk.cyan, cmyk.magenta, cmyk.yellow, cmyk.black, cmyk.alpha);
}

void Color::setFromHSVA(float h, float s, float v, float alpha) {
    if (s == 0.0f) {
        setFloat(v, v, v, alpha);
        return;
    }
    // A non-finite hue would make the sector number undefined; read it as red.
    if (!std::isfinite(h)) {
        h = 0.0f;
    }
    // Subtracting the floor wraps any number of turns, negative ones too: -0.25 becomes 0.75, so
    // h6 is 4.5, sector 4 with f 0.5.
    float h6 = (h - std::floor(h)) * 6.0f;
    int sector = int(h6);
    float f = h6 - float(sector);
    float p = v - s * v;
    float q = v - s * f * v;
    float t = v - s * (1.0f - f) * v;
    switch (sector) {
    case 0: setFloat(v, t, p, alpha); break;
    case 1: setFloat(q, v, p, alpha); break;
    case 2: setFloat(p, v, t, alpha); break;
    case 3: setFloat(p, q, v, alpha); break;
    case 4: setFloat(t, p, v, alpha); break;
    // Sector 5, and 6 when the wrapped hue rounds up to a whole turn.
    default: setFloat(v, p, q, alpha); break;
    }
}

void Color::setFromHSLA(float h, float s, float l, float alpha) {
    if (s == 0.0f) {
        setFloat(l, l, l, alpha);
        return;
    }
    // q and p are the highest and lowest channel and average to l; both formulas agree at l = 0.5.
    float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    float p = 2.0f * l - q;
    float red = ColorHSLA::hue2RGB(p, q, h + 1.0f / 3.0f);
    float green = ColorHSLA::hue2RGB(p, q, h);
    float blue = ColorHSLA::hue2RGB(p, q, h - 1.0f / 3.0f);
    setFloat(clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha));
}

void Color::setFromCMYK(float c, float m, float y, float k, float alpha) {
    float white = 1.0f - k;
    setFloat((1.0f - c) * white, (1.0f - m) * white, (1.0f - y) * white, alpha);
}

} // namespace qk
