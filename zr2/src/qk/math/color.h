#pragma once

#include <cstdint>
#include <string_view>

namespace qk {

class ImmutableString;
struct CharBufTarget;
struct ColorHSVA;
struct ColorHSLA;
struct ColorCMYK;

// The system's colour value: one 32-bit word, red in bits 0-7, green 8-15,
// blue 16-23, alpha 24-31 (255 opaque). Channels are straight unless an
// operation says otherwise. The word 0 (transparent black) is what a failed
// parse yields. A plain value; the luminance table behind relativeLuminance
// is built once, thread-safely, on first use.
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

    // Accepts exactly "#" with 3, 4, 6 or 8 hexadecimal digits (one-digit
    // channels are multiplied by 17, missing alpha is 255). On failure the
    // colour becomes 0 and the result is false. The text need not be
    // terminated.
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
    // This colour, its alpha scaled by factor, composited over dst.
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
