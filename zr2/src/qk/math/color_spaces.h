#pragma once

#include "qk/math/color.h"

namespace qk {

// Float forms of a colour. Hue is in turns (0 red, 1/3 green, 2/3 blue); the
// other values are 0..1. Constructors from values store them unchanged;
// conversions to Color saturate.

struct ColorHSVA {
    float hue = 0;
    float saturation = 0;
    float value = 0;
    float alpha = 0;

    ColorHSVA() = default;
    ColorHSVA(float h, float s, float v, float a) : hue(h), saturation(s), value(v), alpha(a) {}
    explicit ColorHSVA(Color color);
};

struct ColorHSLA {
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    float alpha = 0;

    ColorHSLA() = default;
    ColorHSLA(float h, float s, float l, float a) : hue(h), saturation(s), lightness(l), alpha(a) {}
    explicit ColorHSLA(Color color);

    // One RGB channel of the HSL conversion; t is wrapped once, so a hue is
    // expected within -1..2.
    static float hue2RGB(float p, float q, float t);
};

struct ColorCMYK {
    float cyan = 0;
    float magenta = 0;
    float yellow = 0;
    float black = 0;
    float alpha = 0;

    ColorCMYK() = default;
    ColorCMYK(float c, float m, float y, float k, float a) : cyan(c), magenta(m), yellow(y), black(k), alpha(a) {}
    explicit ColorCMYK(Color color);
};

struct ColorRGBf {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;

    ColorRGBf() = default;
    ColorRGBf(float r, float g, float b, float a) : red(r), green(g), blue(b), alpha(a) {}
    explicit ColorRGBf(Color color);
    // Converted via an 8-bit Color, so channels come out in 1/255 steps.
    explicit ColorRGBf(const ColorHSLA& hsla);
    explicit ColorRGBf(const ColorHSVA& hsva);
};

} // namespace qk
