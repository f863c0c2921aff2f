/*
 * Turns each colour syntax into a 32-bit word with red in the low byte and alpha in the top one.
 * The function parsers start after the function token and finish by consuming the closing bracket.
 * A first word of "from" sends rgb, hsl, oklab and oklch to parseRelativeColor, which exposes the
 * origin's channels to small expressions evaluated at once. Colour operations take their arguments
 * as parsed colours. A result that hangs on an unknown variable becomes a deferred value, and for
 * relative channels the shared unresolvedVar_ flag carries that news up.
 */
#include "qk/math/color.h"
#include "qk/math/color_spaces.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/parse_helpers.h"

#include <cmath>

// Colour syntax to one colour word at parse time: hex, the function forms,
// relative colours ("from" an origin) and the colour operations.

namespace zr::css {

namespace {

// Nested origins and nested channel expressions draw on the same counter, so together they stay
// within this depth.
constexpr int kMaxRelativeDepth = 64;
constexpr int kMaxMixDepth = 64;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr float kDegToRad = 0.017453294f;
constexpr float kRadToDeg = 57.295776f;

enum ColorSpace { kSpaceRGB, kSpaceHSL, kSpaceOklab, kSpaceOklch };

// Returns -1 for a character that is not a hex digit; parseColor checks all digits before it does
// arithmetic with them.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Half-up rounding, clamping only at the end.
uint8_t byte255(float v) {
    if (v > 255) return 255;
    // Written as a negated comparison so that NaN also becomes 0; v < 0 would let it through to an
    // undefined conversion. As an example of the rounding, 127.5 gives 128.
    if (!(v > 0)) v = 0;
    return uint8_t(v + 0.5f);
}
uint8_t byte01(float v) {
    if (v > 1) return 255;
    if (!(v > 0)) v = 0;
    return uint8_t(v * 255.0f + 0.5f);
}

// Every channel loop here relies on this layout, with channel i at bit 8 * i. Opaque red is
// 0xFF0000FF.
uint32_t packColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// NaN ends up as 0 here too, because it fails both comparisons.
float clamp01(float v) {
    return v > 1 ? 1 : (v > 0 ? v : 0);
}

// The sRGB transfer curve: a straight line near black and a power curve above it. Callers clamp
// first, so pow never gets a negative base.
float srgbEncode(float v) {
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
}
float srgbDecode(float v) {
    // The constants are 1/12.92, 1/1.055 and 0.055/1.055, which turns the divisions of the inverse
    // curve into multiplications.
    return v <= 0.04045f ? v * 0.07739938f : std::pow(v * 0.94786733f + 0.052132703f, 2.4f);
}

float wrapHueTurns(float degrees) {
    // fmod keeps the sign of its input, so negative angles need one more turn: -90 becomes 270 and
    // then 0.75.
    float h = std::fmod(degrees, 360.0f);
    if (h < 0) h += 360.0f;
    return h / 360.0f;
}

float percentOfHundred(float v) {
    return v > 100 ? 1.0f : (v > 0 ? v : 0) * 0.01f;
}

} // namespace

// The channel names and origin values a relative colour's expressions see.
struct RelChannels {
    // The three arrays are parallel: index i is the same channel in each, and index 3 is always
    // alpha.
    const char* names[4];
    // Held in the units an author would write: 0..255 for rgb, degrees for hue, 0..100 for
    // saturation and lightness, and 0..1 for alpha.
    float values[4];
    // The amount that 100% stands for. Only the Oklab and Oklch results are scaled by it: 50%
    // chroma is 50 * 0.01 * 0.4 = 0.2.
    float references[4];
};

namespace {

// Decodes the bytes to linear light first, since the matrices hold only there. The alpha byte is
// ignored, and callers carry alpha separately.
void srgbToOklab(uint32_t color, float& L, float& a, float& b) {
    float rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = srgbDecode(clamp01(float((color >> (8 * i)) & 0xFF) * 0.003921569f));
    float l = std::cbrt(0.41222146f * rgb[0] + 0.53633255f * rgb[1] + 0.051445995f * rgb[2]);
    float m = std::cbrt(0.2119035f * rgb[0] + 0.6806995f * rgb[1] + 0.10739696f * rgb[2]);
    float s = std::cbrt(0.08830246f * rgb[0] + 0.28171885f * rgb[1] + 0.6299787f * rgb[2]);
    L = 0.21045426f * l + 0.7936178f * m - 0.004072047f * s;
    a = 1.9779985f * l - 2.4285922f * m + 0.4505937f * s;
    b = 0.025904037f * l + 0.78277177f * m - 0.80867577f * s;
}

CSSValue oklabToCSSValue(float L, float a, float b, float alpha) {
    float l = L + 0.39633778f * a + 0.21580376f * b;
    float m = L - 0.105561346f * a - 0.06385417f * b;
    float s = L - 0.08948418f * a - 1.2914855f * b;
    // Cubing undoes the cube root taken in srgbToOklab. It must come before the second matrix,
    // which expects linear values.
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    float rgb[3] = {4.0767417f * l - 3.3077116f * m + 0.23096994f * s,
                    -1.268438f * l + 2.6097574f * m - 0.34131938f * s,
                    -0.0041960864f * l - 0.7034186f * m + 1.7076147f * s};
    uint8_t bytes[3];
    // Oklab can describe colours outside sRGB, so each channel is clamped on its own before
    // encoding.
    for (int i = 0; i < 3; ++i)
        bytes[i] = byte01(srgbEncode(clamp01(rgb[i])));
    return CSSValue::color(packColor(bytes[0], bytes[1], bytes[2], byte01(alpha)));
}

RelChannels channelsFor(int space, uint32_t origin) {
    const float alpha = float(origin >> 24) * 0.003921569f;
    switch (space) {
    case kSpaceRGB:
        return {{"r", "g", "b", "alpha"},
                {float(origin & 0xFF), float(origin >> 8 & 0xFF), float(origin >> 16 & 0xFF),
                 float(origin >> 24) / 255.0f},
                {255, 255, 255, 1}};
    case kSpaceHSL: {
        qk::ColorHSLA hsla{qk::Color(origin)};
        return {{"h", "s", "l", "alpha"},
                {hsla.hue * 360.0f, hsla.saturation * 100.0f, hsla.lightness * 100.0f, alpha},
                {360, 100, 100, 1}};
    }
    case kSpaceOklab: {
        float L, a, b;
        srgbToOklab(origin, L, a, b);
        return {{"l", "a", "b", "alpha"}, {L, a, b, alpha}, {1, 0.4f, 0.4f, 1}};
    }
    default: {
        float L, a, b;
        srgbToOklab(origin, L, a, b);
        // atan2 returns -180 to 180 degrees, so negative hues are moved up by a full turn to match
        // the positive degrees authors write.
        float hue = std::atan2(b, a) * kRadToDeg;
        if (hue < 0) hue += 360.0f;
        return {{"l", "c", "h", "alpha"}, {L, std::sqrt(a * a + b * b), hue, alpha}, {1, 0.4f, 360, 1}};
    }
    }
}

} // namespace

// Takes the digits without the leading hash. Any length other than 3, 4, 6 or 8, including an
// empty string, is an error.
CSSValue CSSParser::parseColor(std::string_view hex) {
    const size_t n = hex.size();
    bool ok = n == 3 || n == 4 || n == 6 || n == 8;
    for (char c : hex)
        ok = ok && hexDigit(c) >= 0;
    if (!ok) {
        error("invalid hex color");
        return CSSValue::invalid();
    }
    // Alpha starts at 255, so the forms without alpha digits come out opaque.
    uint8_t ch[4] = {0, 0, 0, 255};
    if (n <= 4) {
        // Multiplying by 17 repeats the digit: 8 becomes 136, which is 0x88, and f becomes 255.
        for (size_t i = 0; i < n; ++i)
            ch[i] = uint8_t(hexDigit(hex[i]) * 17);
    } else {
        for (size_t i = 0; i < n / 2; ++i)
            ch[i] = uint8_t(hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]));
    }
    return CSSValue::color(packColor(ch[0], ch[1], ch[2], ch[3]));
}

// Collects up to maxCount numbers and records for each whether it was a percentage. Commas are
// consumed without taking a slot, so lists with commas and with spaces read alike. The closing
// bracket is left for the caller, and slots that were not filled keep the caller's defaults.
int CSSParser::parseColorComponents(float* values, bool* percent, int maxCount, bool* slash) {
    int count = 0;
    while (count < maxCount) {
        const Token t = peek();
        if (t.kind == TokenType::Eof || t.kind == TokenType::RightParen) break;
        next();
        if (t.kind == TokenType::Number || t.kind == TokenType::Dimension) {
            // The dimensions expected here are angles, so a hue reaches the callers in degrees
            // whatever unit it had.
            values[count] = t.kind == TokenType::Dimension ? angleToDegrees(t) : t.number;
            percent[count++] = false;
        } else if (t.kind == TokenType::Percentage) {
            values[count] = t.number;
            percent[count++] = true;
        } else if (t.kind == TokenType::Slash) {
            if (slash != nullptr) *slash = true;
        } else if (t.kind == TokenType::Function) {
            // A nested function is skipped whole, so the numbers inside it are not taken as
            // components.
            skipFunctionBody();
        }
    }
    return count;
}

CSSValue CSSParser::parseColorRGB() {
    // Clears what an earlier colour may have left behind; parseRelativeColor would otherwise defer
    // a colour that has no open variable.
    unresolvedVar_ = false;
    if (peek().isIdent("from")) return parseRelativeColor(kSpaceRGB);
    float v[4] = {0, 0, 0, 1};
    bool pct[4] = {};
    bool slash = false;
    const int n = parseColorComponents(v, pct, 4, &slash);
    if (peekIs(TokenType::RightParen)) next();
    uint8_t ch[3];
    // Percentages scale to bytes by 2.55, so 50% is 127.5 and rounds to 128.
    for (int i = 0; i < 3; ++i)
        ch[i] = byte255(pct[i] ? v[i] * 2.55f : v[i]);
    uint8_t alpha;
    // Alpha has three readings. A percentage is divided by 100; a number above 1 in the form
    // without a slash is already a byte, so a fourth value of 128 stays 128; anything else is a
    // 0..1 fraction, which includes the default of 1.
    if (n == 4 && pct[3])
        alpha = byte01(v[3] * 0.01f);
    else if (n == 4 && !slash && v[3] > 1)
        alpha = byte255(v[3]);
    else
        alpha = byte01(v[3]);
    return CSSValue::color(packColor(ch[0], ch[1], ch[2], alpha));
}

CSSValue CSSParser::parseColorHSL() {
    unresolvedVar_ = false;
    if (peek().isIdent("from")) return parseRelativeColor(kSpaceHSL);
    float v[4] = {0, 0, 0, 1};
    bool pct[4] = {};
    const int n = parseColorComponents(v, pct, 4, nullptr);
    if (peekIs(TokenType::RightParen)) next();
    const float alpha = n < 4 ? 1.0f : clamp01(pct[3] ? v[3] * 0.01f : v[3]);
    qk::Color color;
    // Saturation and lightness are read on a 0..100 scale with or without the percent sign, so 50
    // and 50% mean the same.
    color.setFromHSLA(wrapHueTurns(v[0]), percentOfHundred(v[1]), percentOfHundred(v[2]), alpha);
    return CSSValue::color(color.value);
}

CSSValue CSSParser::parseColorHWB() {
    float v[4] = {0, 0, 0, 1};
    bool pct[4] = {};
    const int n = parseColorComponents(v, pct, 4, nullptr);
    if (peekIs(TokenType::RightParen)) next();
    float white = percentOfHundred(v[1]), black = percentOfHundred(v[2]);
    // When white and black together exceed the whole, they are scaled to sum to 1, which leaves no
    // share for the hue and gives a grey. 80% and 40% become 2/3 and 1/3.
    if (white + black > 1) {
        const float sum = white + black;
        white /= sum;
        black /= sum;
    }
    qk::Color hue;
    // Full saturation at half lightness is the pure hue, into which white and black are then
    // mixed.
    hue.setFromHSLA(wrapHueTurns(v[0]), 1, 0.5f, 1);
    const float alpha = n < 4 ? 1.0f : clamp01(pct[3] ? v[3] * 0.01f : v[3]);
    // The hue fills only what white and black leave. With white 0.2 and black 0.3, a full channel
    // becomes 0.5 + 0.2 = 0.7 and an empty one 0.2.
    auto channel = [&](uint8_t c) { return byte01((1 - white - black) * float(c) / 255.0f + white); };
    return CSSValue::color(packColor(channel(hue.r()), channel(hue.g()), channel(hue.b()), byte01(alpha)));
}

CSSValue CSSParser::parseColorOklab() {
    unresolvedVar_ = false;
    if (peek().isIdent("from")) return parseRelativeColor(kSpaceOklab);
    float v[4] = {0, 0, 0, 1};
    bool pct[4] = {};
    const int n = parseColorComponents(v, pct, 4, nullptr);
    if (peekIs(TokenType::RightParen)) next();
    const float L = pct[0] ? v[0] * 0.01f : v[0];
    // For both axes 100% means 0.4, hence the factor 0.004: 50% becomes 0.2.
    const float a = pct[1] ? v[1] * 0.004f : v[1];
    const float b = pct[2] ? v[2] * 0.004f : v[2];
    const float alpha = n < 4 ? 1.0f : (pct[3] ? v[3] * 0.01f : v[3]);
    return oklabToCSSValue(L, a, b, alpha);
}

CSSValue CSSParser::parseColorOklch() {
    unresolvedVar_ = false;
    if (peek().isIdent("from")) return parseRelativeColor(kSpaceOklch);
    float v[4] = {0, 0, 0, 1};
    bool pct[4] = {};
    const int n = parseColorComponents(v, pct, 4, nullptr);
    if (peekIs(TokenType::RightParen)) next();
    const float L = pct[0] ? v[0] * 0.01f : v[0];
    const float C = pct[1] ? v[1] * 0.004f : v[1];
    const float alpha = n < 4 ? 1.0f : (pct[3] ? v[3] * 0.01f : v[3]);
    // Chroma and hue are a length and an angle in the a/b plane, so they are turned into a and b
    // and share the Oklab conversion.
    return oklabToCSSValue(L, C * std::cos(v[2] * kDegToRad), C * std::sin(v[2] * kDegToRad), alpha);
}

CSSValue CSSParser::parseColorFunction() {
    std::string_view space;
    // The space name has to be taken first, because parseColorComponents would consume it as a
    // token without meaning.
    if (peekIs(TokenType::Ident)) space = next().view();
    float v[4] = {0, 0, 0, 1};
    bool pct[4] = {};
    const int n = parseColorComponents(v, pct, 4, nullptr);
    if (peekIs(TokenType::RightParen)) next();
    float rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = pct[i] ? v[i] * 0.01f : v[i];
    // Display P3 uses the same transfer curve as sRGB, so the values are decoded with it, moved to
    // sRGB primaries and encoded again. Colours beyond sRGB are clipped: pure P3 red gives 1.22
    // for red and a negative green, which become 1 and 0.
    if (equalsIgnoreCase(space, "display-p3")) {
        float lin[3];
        for (int i = 0; i < 3; ++i)
            lin[i] = srgbDecode(clamp01(rgb[i]));
        rgb[0] = srgbEncode(clamp01(1.2249401f * lin[0] - 0.2249404f * lin[1]));
        rgb[1] = srgbEncode(clamp01(-0.0420569f * lin[0] + 1.0420572f * lin[1]));
        rgb[2] = srgbEncode(clamp01(-0.0196376f * lin[0] - 0.0786361f * lin[1] + 1.0982735f * lin[2]));
    } else if (equalsIgnoreCase(space, "srgb-linear")) {
        for (float& c : rgb)
            c = srgbEncode(clamp01(c));
    }
    const float alpha = n < 4 ? 1.0f : (pct[3] ? v[3] * 0.01f : v[3]);
    return CSSValue::color(packColor(byte01(rgb[0]), byte01(rgb[1]), byte01(rgb[2]), byte01(alpha)));
}

// Returns 0 with color set, 1 when the argument waits on a variable, or 2 after reporting an
// error. The output is written only for 0, so callers keep their default otherwise.
int CSSParser::parseColorArgument(uint32_t& color) {
    const CSSValue raw = parseValue();
    const CSSValue resolved = resolveVarEager(raw);
    if (resolved.kind == ValueKind::Color) {
        color = resolved.payload;
        return 0;
    }
    if (raw.kind == ValueKind::VarRef || raw.isDeferred()) return 1;
    error("Expected a color argument");
    return 2;
}

CSSValue CSSParser::parseRelativeColor(int space) {
    uint32_t origin = kOpaqueBlack;
    bool deferred = false;
    if (relativeDepth_ >= kMaxRelativeDepth) {
        error("relative color nesting too deep");
    } else {
        next(); // "from"
        // Raised around the origin because that argument can itself be a relative colour, which
        // comes back through this method.
        ++relativeDepth_;
        const int result = parseColorArgument(origin);
        --relativeDepth_;
        if (result == 1) deferred = true;
        // A bad origin does not fail the colour; the channels are worked out from opaque black
        // instead.
        if (result != 0) origin = kOpaqueBlack;
    }
    if (deferred) {
        // The rest of the function is consumed even though its value is put off, so parsing goes
        // on after the closing bracket.
        skipFunctionBody();
        return CSSValue::deferred();
    }
    const RelChannels ch = channelsFor(space, origin);
    float c[4];
    bool pct[4] = {};
    // A channel that was left out takes the origin's value, passed in as the default.
    for (int i = 0; i < 3; ++i)
        c[i] = parseRelativeChannel(ch, ch.values[i], &pct[i]);
    c[3] = ch.values[3];
    if (peekIs(TokenType::Slash)) {
        next();
        c[3] = parseRelativeChannel(ch, ch.values[3], &pct[3]);
        // Alpha percentages are turned into fractions here, so the code for each space below has
        // only the first three channels to scale.
        if (pct[3]) c[3] *= 0.01f;
    }
    skipFunctionBody();
    // Tested only once the whole body is consumed, since any of the channel expressions may have
    // set the flag.
    if (unresolvedVar_) return CSSValue::deferred();
    switch (space) {
    case kSpaceRGB: {
        uint8_t bytes[3];
        for (int i = 0; i < 3; ++i)
            bytes[i] = byte255(pct[i] ? c[i] * 2.55f : c[i]);
        return CSSValue::color(packColor(bytes[0], bytes[1], bytes[2], byte01(c[3])));
    }
    case kSpaceHSL: {
        qk::Color color;
        color.setFromHSLA(wrapHueTurns(c[0]), c[1] * 0.01f, c[2] * 0.01f, clamp01(c[3]));
        return CSSValue::color(color.value);
    }
    default:
        for (int i = 0; i < 3; ++i)
            if (pct[i]) c[i] *= 0.01f * ch.references[i];
        if (space == kSpaceOklab) return oklabToCSSValue(c[0], c[1], c[2], c[3]);
        return oklabToCSSValue(c[0], c[1] * std::cos(c[2] * kDegToRad), c[1] * std::sin(c[2] * kDegToRad),
                               c[3]);
    }
}

// Leaves a slash or closing bracket unread and returns the default, so missing channels at the end
// of the list are filled without disturbing the alpha part.
float CSSParser::parseRelativeChannel(const RelChannels& ch, float defaultValue, bool* percentage) {
    const Token& t = peek();
    if (t.kind == TokenType::Eof || t.kind == TokenType::RightParen || t.kind == TokenType::Slash)
        return defaultValue;
    if (t.isIdent("none")) {
        next();
        return 0;
    }
    // Division is off at this level because a slash here starts the alpha value. In r g b / 0.5
    // the blue channel must end before the slash.
    return parseRelativeExpr(ch, false, percentage);
}

// Evaluates while parsing, from left to right, and returns the number directly, with no stored
// program as in calc(). One percentage anywhere in the expression sets percentage for the whole
// channel.
float CSSParser::parseRelativeExpr(const RelChannels& ch, bool allowDivide, bool* percentage) {
    float value = parseRelativeTerm(ch, allowDivide, percentage);
    for (;;) {
        if (peekIs(TokenType::Minus)) {
            next();
            value -= parseRelativeTerm(ch, allowDivide, percentage);
        } else if (peekIs(TokenType::Plus)) {
            next();
            value += parseRelativeTerm(ch, allowDivide, percentage);
        } else {
            return value;
        }
    }
}

float CSSParser::parseRelativeTerm(const RelChannels& ch, bool allowDivide, bool* percentage) {
    float value = parseRelativeFactor(ch, percentage);
    for (;;) {
        if (peekIs(TokenType::Star)) {
            next();
            value *= parseRelativeFactor(ch, percentage);
        } else if (allowDivide && peekIs(TokenType::Slash)) {
            next();
            const float divisor = parseRelativeFactor(ch, percentage);
            // Dividing by zero yields 0 rather than infinity or NaN, so the channel stays a usable
            // number.
            value = divisor == 0 ? 0 : value / divisor;
        } else {
            return value;
        }
    }
}

float CSSParser::parseRelativeFactor(const RelChannels& ch, bool* percentage) {
    if (relativeDepth_ >= kMaxRelativeDepth) {
        error("relative color nesting too deep");
        return 0;
    }
    DepthGuard level(relativeDepth_);
    const Token t = peek();
    switch (t.kind) {
    case TokenType::LeftParen:
    case TokenType::Function: {
        // var() leaves the switch for the code at the end. Brackets and any other function are
        // treated as a group, inside which a slash does mean division.
        if (t.kind == TokenType::Function && isVarFunction(t)) break;
        next();
        const float value = parseRelativeExpr(ch, true, percentage);
        if (peekIs(TokenType::RightParen)) next();
        return value;
    }
    case TokenType::Minus:
        next();
        // Repeated minus signs recurse as well, so they count towards the depth limit.
        return -parseRelativeFactor(ch, percentage);
    case TokenType::Number:
        next();
        return t.number;
    case TokenType::Percentage:
        next();
        if (percentage != nullptr) *percentage = true;
        return t.number;
    case TokenType::Ident:
        for (int i = 0; i < 4; ++i)
            if (t.isIdent(ch.names[i])) {
                next();
                // A channel name stands for the origin's number: with an origin whose red is 200,
                // r * 0.5 gives 100.
                return ch.values[i];
            }
        return 0;
    default:
        return 0;
    }
    // var(): usable when it resolves to a number now.
    next();
    const CSSValue value = resolveVarEager(parseFunctionValue(t.view()));
    if (value.isNumeric()) {
        if (value.unit == kUnitPercent && percentage != nullptr) *percentage = true;
        return value.numeric();
    }
    // The 0 returned here is only a placeholder; the flag makes parseRelativeColor throw the
    // result away and defer the colour.
    unresolvedVar_ = true;
    return 0;
}

// Common exit for operations whose argument failed. It consumes the rest of the function, then
// gives a deferred value for result 1 and an invalid one otherwise; the error itself was reported
// by parseColorArgument.
CSSValue CSSParser::finishColorOperation(int argumentResult) {
    skipFunctionBody();
    return argumentResult == 1 ? CSSValue::deferred() : CSSValue::invalid();
}

// Mixes two colours weighted by their alpha, so that a transparent colour adds no tint of its own.
// Both arguments and the closing bracket are consumed before anything is judged, so the parser
// ends up in the same place whether the result is a colour, deferred or invalid.
CSSValue CSSParser::parseColorMix() {
    if (mixDepth_ >= kMaxMixDepth) {
        error("color-mix() nesting too deep");
        skipToCloseParen();
        return CSSValue::color(0);
    }
    DepthGuard level(mixDepth_);
    // The interpolation method is accepted and ignored: mixing is on sRGB bytes.
    while (!peekIs(TokenType::Comma) && !peekIs(TokenType::RightParen) && !peekIs(TokenType::Eof))
        next();
    if (peekIs(TokenType::Comma)) next();
    const CSSValue first = parseValue();
    bool hasP1 = false, hasP2 = false;
    float p1 = 0, p2 = 0;
    if (peekIs(TokenType::Percentage)) {
        p1 = next().number * 0.01f;
        hasP1 = true;
    }
    if (peekIs(TokenType::Comma)) next();
    const CSSValue second = parseValue();
    if (peekIs(TokenType::Percentage)) {
        p2 = next().number * 0.01f;
        hasP2 = true;
    }
    skipFunctionBody();

    float w1 = 0.5f, w2 = 0.5f;
    if (hasP1 || hasP2) {
        // A missing percentage is the remainder of the other: 30% on the first colour gives 0.3
        // and 0.7. With neither given, both stay at one half.
        w1 = hasP1 ? p1 : 1 - p2;
        w2 = hasP2 ? p2 : 1 - p1;
    }
    // A single share above 100% makes the other negative. 120% gives 1.2 and -0.2, which becomes
    // 1.2 and 0 and then 1 and 0 after division by the sum.
    w1 = std::max(w1, 0.0f);
    w2 = std::max(w2, 0.0f);
    const float sum = w1 + w2;
    if (sum > 0) {
        w1 /= sum;
        w2 /= sum;
    }
    // Shares that add up to less than 100% make the result more transparent: 20% and 30% mix as
    // 0.4 and 0.6, with alpha multiplied by 0.5.
    const float multiplier = (sum > 0 && sum < 1) ? sum : 1.0f;
    const CSSValue c1 = resolveVarEager(first), c2 = resolveVarEager(second);
    for (const auto& [raw, resolved] : {std::pair{first, c1}, std::pair{second, c2}})
        if (resolved.kind != ValueKind::Color)
            return (raw.kind == ValueKind::VarRef || raw.isDeferred()) ? CSSValue::deferred()
                                                                       : CSSValue::invalid();
    const uint32_t a = c1.payload, b = c2.payload;
    const float a1 = float(a >> 24) / 255.0f, a2 = float(b >> 24) / 255.0f;
    const float mixedAlpha = w1 * a1 + w2 * a2;
    uint8_t ch[3] = {0, 0, 0};
    // Guards the division below. When almost no alpha is left the colour channels stay 0.
    if (mixedAlpha > 0.0001f)
        for (int i = 0; i < 3; ++i) {
            const float x = float(a >> (8 * i) & 0xFF), y = float(b >> (8 * i) & 0xFF);
            // Weighting by alpha and then dividing by the mixed alpha keeps the hue: opaque red
            // mixed evenly with transparent stays full red at half alpha.
            ch[i] = byte01((w1 * x * a1 + w2 * y * a2) / 255.0f / mixedAlpha);
        }
    return CSSValue::color(packColor(ch[0], ch[1], ch[2], byte01(mixedAlpha * multiplier)));
}

// Interpolates the four bytes directly, alpha included, with no alpha weighting, unlike
// parseColorMix. The amount is the share of the second colour: from 0 to 200 at 25% gives 50.
// Without an amount it is one half.
CSSValue CSSParser::parseColorMixLegacy() {
    uint32_t a = 0, b = 0;
    if (int r = parseColorArgument(a); r != 0) return finishColorOperation(r);
    if (peekIs(TokenType::Comma)) next();
    if (int r = parseColorArgument(b); r != 0) return finishColorOperation(r);
    if (peekIs(TokenType::Comma)) next();
    float amount = 0.5f;
    if (peekIs(TokenType::Percentage))
        amount = next().number * 0.01f;
    else if (peekIs(TokenType::Number))
        amount = next().number;
    skipFunctionBody();
    // Keeping t within 0..1 holds every result between the two source bytes, so the cast cannot
    // overflow.
    const float t = clamp01(amount);
    uint8_t out[4];
    for (int i = 0; i < 4; ++i) {
        const float x = float(a >> (8 * i) & 0xFF), y = float(b >> (8 * i) & 0xFF);
        out[i] = uint8_t(x + (y - x) * t + 0.5f);
    }
    return CSSValue::color(packColor(out[0], out[1], out[2], out[3]));
}

// Scales saturation and lightness by the same factor. A negative factor means that it must be read
// from the function's second argument, which defaults to 1 and so leaves both unchanged.
CSSValue CSSParser::parseColorShade(float factor) {
    uint32_t color = 0;
    if (int r = parseColorArgument(color); r != 0) return finishColorOperation(r);
    if (factor < 0) {
        if (peekIs(TokenType::Comma)) next();
        factor = 1;
        if (peekIs(TokenType::Percentage))
            factor = next().number * 0.01f;
        else if (peekIs(TokenType::Number))
            factor = next().number;
    }
    skipFunctionBody();
    qk::ColorHSLA hsla{qk::Color(color)};
    hsla.saturation = clamp01(hsla.saturation * factor);
    hsla.lightness = clamp01(hsla.lightness * factor);
    qk::Color result(hsla);
    // Alpha is copied from the source byte, so it does not depend on the trip through HSL.
    result.setA(uint8_t(color >> 24));
    return CSSValue::color(result.value);
}

// Multiplies the colour's present alpha instead of replacing it: 50% of an alpha byte of 128 gives
// 64. The three colour bytes are carried over untouched, and byte01 caps amounts that would go
// past opaque.
CSSValue CSSParser::parseColorAlphaOp() {
    uint32_t color = 0;
    if (int r = parseColorArgument(color); r != 0) return finishColorOperation(r);
    if (peekIs(TokenType::Comma)) next();
    float amount = 1;
    if (peekIs(TokenType::Percentage))
        amount = next().number * 0.01f;
    else if (peekIs(TokenType::Number))
        amount = next().number;
    skipFunctionBody();
    return CSSValue::color((color & 0x00FFFFFFu) |
                           uint32_t(byte01(amount * float(color >> 24) * 0.003921569f)) << 24);
}

} // namespace zr::css
