#pragma once

#include <cstdint>
#include <string_view>

namespace qk {

class ImmutableString;
struct CharBufTarget;
struct ColorHSVA;
struct ColorHSLA;
struct ColorCMYK;

// RGBA packed in a uint32_t, least significant byte first: R, G, B, then A
// (255 = opaque). Not premultiplied unless a function says so. Failed parses
// leave 0, i.e. fully transparent black. Trivially copyable; the only shared
// state is relativeLuminance's lookup table, filled once on first call (a
// function-local static, so thread-safe).
struct Color {
    uint32_t value = 0;

    constexpr Color() = default;
    constexpr explicit Color(uint32_t word) : value(word) {}
    constexpr Color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : value(uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(alpha) << 24) {}
    Color(const ColorHSVA& hsva);
    Color(const ColorHSLA& hsla);
    Color(const ColorCMYK& cmyk);

    constexpr uint8_t r() const { return uint8_t(value); }
    constexpr uint8_t g() const { return uint8_t(value >> 8); }
    constexpr uint8_t b() const { return uint8_t(value >> 16); }
    constexpr uint8_t a() const { return uint8_t(value >> 24); }
    void setR(uint8_t c) { value = (value & 0xFFFFFF00u) | c; }
    void setG(uint8_t c) { value = (value & 0xFFFF00FFu) | uint32_t(c) << 8; }
    void setB(uint8_t c) { value = (value & 0xFF00FFFFu) | uint32_t(c) << 16; }
    void setA(uint8_t c) { value = (value & 0x00FFFFFFu) | uint32_t(c) << 24; }

    constexpr bool operator==(const Color& o) const { return value == o.value; }
    constexpr bool operator!=(const Color& o) const { return value != o.value; }

    // Channels from floats 0..1: above 1 gives 255, otherwise
    // trunc(max(v, 0) * 255 + 0.5) with NaN counting as 0.
    void setFloat(float red, float green, float blue, float alpha);
    static Color fromFloat(float red, float green, float blue, float alpha);
    void toFloat4(float* out) const;

    // Parses "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" and nothing else; a
    // single hex digit d means dd, alpha defaults to 255. Returns false and
    // sets the colour to 0 when the text does not match. Uses the view's
    // length, no NUL needed.
    bool setFromString(std::string_view text);
    static Color fromString(std::string_view text);
    // "#RRGGBB" when opaque, otherwise "#RRGGBBAA", upper-case digits.
    bool toString(ImmutableString& out) const;
    int toString(CharBufTarget target) const;

    void setFromHSVA(float h, float s, float v, float alpha);
    void setFromHSLA(float h, float s, float l, float alpha);
    void setFromCMYK(float c, float m, float y, float k, float alpha);

    Color inverse() const;
    Color transparent(float factor) const;
    Color withAlphaF(float alpha) const;
    // Source-over of this colour onto dst, with our alpha multiplied by
    // factor first.
    Color alphaBlend(Color dst, float factor) const;
    // The same with this colour's channels taken as premultiplied.
    Color alphaBlendPremultiplied(Color dst, float factor) const;
    void premultiply();
    void unpremultiply();

    // HSL lightness raised or lowered by amount, clamped to 0..1.
    Color lighten(float amount) const;
    Color darken(float amount) const;

    // sRGB relative luminance 0..1; alpha is ignored.
    float relativeLuminance() const;
    // Of a and b, the one with the higher contrast ratio against this colour
    // (b on a tie).
    Color moreProminentColor(Color a, Color b) const;
    // Ties return o in both.
    Color darkerColor(Color o) const;
    Color lighterColor(Color o) const;
};

// Interpolation in premultiplied space, in double precision; t is not clamped
// but the results are.
Color premultipliedLerp(Color a, Color b, double t);

// The byte rule shared by every conversion from float channels.
uint8_t colorByteFromFloat(float v);
// A channel byte read as a float: byte * (1/255) in single precision.
float colorFloatFromByte(uint8_t byte);

} // namespace qk
