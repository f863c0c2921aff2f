/*
 * Converts packed 8-bit colours to and from floats and hex text, and blends, interpolates and
 * compares them. Float results mostly return to bytes through one shared rounding rule, while the
 * double-precision interpolation uses its own clamp. Comparisons go through a luminance lookup
 * table indexed by channel byte, and lightness changes go through HSL. The colour operations
 * return new values, apart from the setters and the premultiply pair, which change the object in
 * place.
 */
#include "qk/math/color.h"

#include <algorithm>
#include <cmath>

#include "qk/math/color_spaces.h"
#include "qk/string/format.h"
#include "qk/string/immutable_string.h"

namespace qk {

namespace {

constexpr float kByteToFloat = 1.0f / 255.0f;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads one field of up to `width` hexadecimal digits, at least one. Only
// digits count: no blanks, signs or "0x" prefixes, whatever a C scanner
// would let through.
bool readHexField(std::string_view text, size_t& pos, int width, unsigned& out) {
    unsigned value = 0;
    int digits = 0;
    while (digits < width && pos < text.size()) {
        int d = hexDigit(text[pos]);
        if (d < 0) {
            break;
        }
        // With the widths in kTextForms, at most two digits are read, so the value stays within 0
        // to 255 and fits a byte.
        value = value * 16 + unsigned(d);
        ++pos;
        ++digits;
    }
    out = value;
    return digits > 0;
}

// length counts the leading '#', so it equals 1 + fields * width and picks the form by itself.
struct TextForm {
    size_t length;
    int fields;
    int width;
};

// The four accepted forms: #rgb, #rgba, #rrggbb, #rrggbbaa.
constexpr TextForm kTextForms[] = {{4, 3, 1}, {5, 4, 1}, {7, 3, 2}, {9, 4, 2}};

struct LuminanceTable {
    float linear[256];
};

const LuminanceTable& luminanceTable() {
    static const LuminanceTable table = [] {
        LuminanceTable t{};
        for (int i = 0; i < 256; ++i) {
            float c = float(i) * kByteToFloat;
            // The sRGB curve is linear near black and a power curve above. The limit falls between
            // bytes 10 (0.0392) and 11 (0.0431), so entries 0 to 10 take the linear branch.
            if (c <= 0.04045f) {
                t.linear[i] = float(i) * (1.0f / (255.0f * 12.92f));
            } else {
                t.linear[i] = std::pow(float(i) * (1.0f / (255.0f * 1.055f)) + 0.055f / 1.055f, 2.4f);
            }
        }
        return t;
    }();
    return table;
}

float contrastAgainst(float lum, float target) {
    return std::max(lum + 0.05f, target + 0.05f) / std::min(lum + 0.05f, target + 0.05f);
}

// Truncates, so callers add 0.5 beforehand to round.
uint8_t clampedByte(double v) {
    // NaN counts as 0.
    if (!(v > 0.0)) {
        return 0;
    }
    return v >= 255.0 ? 255 : uint8_t(v);
}

} // namespace

uint8_t colorByteFromFloat(float v) {
    if (v > 1.0f) {
        return 255;
    }
    // NaN fails both comparisons and ends up here as 0. An input of 0.5 gives 127.5 + 0.5 = 128.
    float m = v > 0.0f ? v : 0.0f;
    return uint8_t(m * 255.0f + 0.5f);
}

float colorFloatFromByte(uint8_t byte) {
    return float(byte) * kByteToFloat;
}

void Color::setFloat(float red, float green, float blue, float alpha) {
    *this = Color(colorByteFromFloat(red), colorByteFromFloat(green), colorByteFromFloat(blue),
                  colorByteFromFloat(alpha));
}

Color Color::fromFloat(float red, float green, float blue, float alpha) {
    Color c;
    c.setFloat(red, green, blue, alpha);
    return c;
}

void Color::toFloat4(float* out) const {
    out[0] = colorFloatFromByte(r());
    out[1] = colorFloatFromByte(g());
    out[2] = colorFloatFromByte(b());
    out[3] = colorFloatFromByte(a());
}

bool Color::setFromString(std::string_view text) {
    value = 0;
    const TextForm* form = nullptr;
    for (const TextForm& f : kTextForms) {
        if (f.length == text.size()) {
            form = &f;
        }
    }
    // A matching form means at least four characters, so text[0] exists, even though the view may
    // have come in empty.
    if (!form || text[0] != '#') {
        return false;
    }
    unsigned channels[4] = {0, 0, 0, 255};
    size_t pos = 1;
    for (int i = 0; i < form->fields; ++i) {
        if (!readHexField(text, pos, form->width, channels[i])) {
            return false;
        }
        // Multiplying by 17 repeats the digit: A is 10, and 10 * 17 = 170 = 0xAA.
        if (form->width == 1) {
            channels[i] *= 17;
        }
    }
    *this = Color(uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2]), uint8_t(channels[3]));
    return true;
}

Color Color::fromString(std::string_view text) {
    Color c;
    c.setFromString(text);
    return c;
}

bool Color::toString(ImmutableString& out) const {
    if (a() == 255) {
        return sPrintf(out, "#%02X%02X%02X", r(), g(), b());
    }
    return sPrintf(out, "#%02X%02X%02X%02X", r(), g(), b(), a());
}

int Color::toString(CharBufTarget target) const {
    if (a() == 255) {
        return sPrintf(target, "#%02X%02X%02X", r(), g(), b());
    }
    return sPrintf(target, "#%02X%02X%02X%02X", r(), g(), b(), a());
}

Color Color::inverse() const {
    return Color(uint8_t(255 - r()), uint8_t(255 - g()), uint8_t(255 - b()), a());
}

// Scales the current alpha, whereas withAlphaF replaces it: alpha 128 with factor 0.5 becomes 64.
Color Color::transparent(float factor) const {
    Color c = *this;
    c.setA(colorByteFromFloat(factor * (float(a()) * kByteToFloat)));
    return c;
}

Color Color::withAlphaF(float alpha) const {
    float scaled = alpha * 255.0f;
    scaled = scaled < 0.0f ? scaled - 0.5f : scaled + 0.5f;
    // Clamped before the integer conversion, which is undefined out of range.
    uint8_t byte = !(scaled > 0.0f) ? 0 : (scaled >= 255.0f ? 255 : uint8_t(scaled));
    Color c = *this;
    c.setA(byte);
    return c;
}

Color Color::alphaBlend(Color dst, float factor) const {
    // The source weighs sa and the destination da * (1 - sa), and the sum is the resulting alpha.
    // With both alphas at 0.5 the weights are 0.5 and 0.25, so the result has alpha 0.75 and takes
    // two thirds of its colour from the source.
    float sa = factor * kByteToFloat * float(a());
    float da = float(dst.a()) * kByteToFloat;
    float wd = da * (1.0f - sa);
    float outA = wd + sa;
    // Avoids dividing by zero when both colours are transparent; the negated test also catches
    // NaN.
    if (!(outA > 0.0f)) {
        return dst;
    }
    float invOutA = 1.0f / outA;
    auto mix = [&](uint8_t d, uint8_t s) {
        return colorByteFromFloat((wd * float(d) + sa * float(s)) * kByteToFloat * invOutA);
    };
    return Color(mix(dst.r(), r()), mix(dst.g(), g()), mix(dst.b(), b()), colorByteFromFloat(outA));
}

Color Color::alphaBlendPremultiplied(Color dst, float factor) const {
    // Source channels are scaled by factor alone because their alpha is already multiplied in.
    // Nothing is divided by the resulting alpha, so the result is premultiplied if dst is.
    float sa = factor * kByteToFloat * float(a());
    auto mix = [&](uint8_t d, uint8_t s) {
        return colorByteFromFloat((factor * float(s) + (1.0f - sa) * float(d)) * kByteToFloat);
    };
    return Color(mix(dst.r(), r()), mix(dst.g(), g()), mix(dst.b(), b()),
                 colorByteFromFloat(sa + (1.0f - sa) * float(dst.a()) * kByteToFloat));
}

void Color::premultiply() {
    // 65025 is 255 * 255: one 255 scales the channel, the other the alpha. Channel 200 at alpha
    // 128 becomes 100.
    float scale = float(a()) * (1.0f / 65025.0f);
    *this = Color(colorByteFromFloat(float(r()) * scale), colorByteFromFloat(float(g()) * scale),
                  colorByteFromFloat(float(b()) * scale), a());
}

void Color::unpremultiply() {
    // With zero alpha the original channels cannot be recovered, and the division below would be
    // by zero.
    if (a() == 0) {
        return;
    }
    float alpha = float(a()) * kByteToFloat;
    // A channel larger than the alpha saturates: 200 with alpha 100 gives 2.0, stored as 255.
    auto undo = [&](uint8_t c) { return colorByteFromFloat((float(c) * kByteToFloat) / alpha); };
    *this = Color(undo(r()), undo(g()), undo(b()), a());
}

Color premultipliedLerp(Color a, Color b, double t) {
    constexpr double kInv255 = 1.0 / 255.0;
    double alphaA = a.a() * kInv255;
    double alphaB = b.a() * kInv255;
    double alpha = alphaA + (alphaB - alphaA) * t;
    uint8_t channels[3] = {0, 0, 0};
    // At near-zero or negative alpha the channels stay 0, which avoids a huge or undefined
    // reciprocal.
    if (alpha > 1e-6) {
        const uint8_t fromA[3] = {a.r(), a.g(), a.b()};
        const uint8_t fromB[3] = {b.r(), b.g(), b.b()};
        for (int i = 0; i < 3; ++i) {
            // Weighting by alpha keeps a transparent end from tinting the result. Opaque red to
            // transparent black at t = 0.5 gives 127.5 / 0.5 = 255 for red, so only the alpha
            // drops.
            double pa = fromA[i] * alphaA;
            double pb = fromB[i] * alphaB;
            channels[i] = clampedByte(((pb - pa) * t + pa) * (1.0 / alpha) + 0.5);
        }
    }
    return Color(channels[0], channels[1], channels[2], clampedByte(alpha * 255.0 + 0.5));
}

Color Color::lighten(float amount) const {
    ColorHSLA hsla(*this);
    float l = hsla.lightness + amount;
    // NaN fails both comparisons and becomes 0.
    l = l > 1.0f ? 1.0f : (l >= 0.0f ? l : 0.0f);
    Color c;
    c.setFromHSLA(hsla.hue, hsla.saturation, l, float(a()) * kByteToFloat);
    return c;
}

Color Color::darken(float amount) const {
    return lighten(-amount);
}

float Color::relativeLuminance() const {
    const LuminanceTable& t = luminanceTable();
    // The weights add up to 1, so white gives about 1 and black 0.
    return 0.2126f * t.linear[r()] + 0.7152f * t.linear[g()] + 0.0722f * t.linear[b()];
}

Color Color::moreProminentColor(Color a, Color b) const {
    float target = relativeLuminance();
    return contrastAgainst(a.relativeLuminance(), target) > contrastAgainst(b.relativeLuminance(), target) ? a : b;
}

Color Color::darkerColor(Color o) const {
    // Uses >= where lighterColor uses >, so that equal luminance returns o from both; changing
    // either operator breaks that.
    return relativeLuminance() >= o.relativeLuminance() ? o : *this;
}

Color Color::lighterColor(Color o) const {
    return relativeLuminance() > o.relativeLuminance() ? *this : o;
}

} // namespace qk
