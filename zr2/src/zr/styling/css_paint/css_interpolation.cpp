/*
 * Reads, writes, compares and blends the style fields that can be animated, and maps progress
 * through timing functions. A compile-time table built from kAnimatableList decides which
 * properties count and whether each is a colour, a float or a shadow list; field access goes
 * through it, with special cases for numbers stored in packed form. The WouldChange functions
 * mirror the write functions, side effects on flags included, so a change to one has to be made in
 * the other.
 */
#include "zr/styling/css_paint/css_interpolation.h"

#include "qk/math/easing.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/computed_style_fields.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zr::css {

namespace {

// The order carries meaning, because makeTable derives the kind from the position: 0 to 10 are
// colours, 11 to 59 floats and 60 the shadow list. A new entry must go into its own group, and the
// bounds in makeTable must move with it.
constexpr PropertyID kAnimatableList[] = {
    kColor, kBackgroundColor, kBorderTopColor, kBorderRightColor, kBorderBottomColor, kBorderLeftColor,
    kOutlineColor, kColumnRuleColor, kRowRuleColor, kIconColor, kTextDecorationColor,
    // Floats.
    kPaddingTop, kPaddingRight, kPaddingBottom, kPaddingLeft, kMarginTop, kMarginRight, kMarginBottom, kMarginLeft,
    kMinWidth, kMinHeight, kMaxWidth, kMaxHeight, kRowGap, kColumnGap, kBorderTopWidth, kBorderRightWidth,
    kBorderBottomWidth, kBorderLeftWidth, kOutlineWidth, kOutlineOffset, kColumnRuleWidth, kRowRuleWidth,
    kBorderTopLeftRadius, kBorderTopRightRadius, kBorderBottomRightRadius, kBorderBottomLeftRadius,
    kTextDecorationThickness, kTextIndent, kOpacity, kTransform, kTranslateX, kTranslateY, kScaleX, kScaleY,
    kTransformOriginX, kTransformOriginY, kSkewX, kSkewY, kFilter, kBackdropFilter, kFontSize, kTop, kLeft, kRight,
    kBottom, kWidth, kHeight, kBackgroundPositionX, kBackgroundPositionY,
    // Shadow lists.
    kBoxShadow};
// Guards the fixed bounds against an added or removed entry. An entry moved into the wrong group
// still compiles.
static_assert(std::size(kAnimatableList) == 61);

// Flags and kinds are separate because a property can have a kind without being animatable, as the
// preferred sizes set in makeTable do.
struct AnimatableTable {
    uint8_t flags[kPropertyCount] = {};
    uint8_t kinds[kPropertyCount] = {};
};

constexpr AnimatableTable makeTable() {
    AnimatableTable t;
    for (size_t i = 0; i < std::size(kAnimatableList); ++i) {
        const PropertyID p = kAnimatableList[i];
        t.flags[p] = 1;
        t.kinds[p] = i < 11 ? kValueColor : i < 60 ? kValueFloat : kValueShadowList;
    }
    // Readable and writable as floats, but never animated.
    t.kinds[kPrefWidth] = kValueFloat;
    t.kinds[kPrefHeight] = kValueFloat;
    return t;
}

constexpr AnimatableTable kAnimatableTable = makeTable();

// Only the animatable colours; the style record has a few more.
qk::Color* colorField(ComputedStyle& s, PropertyID p) {
    return kAnimatableTable.kinds[p] == kValueColor ? colorFieldOf(s, p) : nullptr;
}

// The float field of an animatable number; font-size and backdrop-filter
// are stored differently and have none.
float* floatField(ComputedStyle& s, PropertyID p) {
    return kAnimatableTable.kinds[p] == kValueFloat ? floatFieldOf(s, p) : nullptr;
}

// The border style that decides whether a border width may be non-zero.
bool borderSideHidden(const ComputedStyle& s, PropertyID p) {
    uint8_t style = kKwNone;
    switch (p) {
    case kBorderTopWidth: style = s.borderTopStyle; break;
    case kBorderRightWidth: style = s.borderRightStyle; break;
    case kBorderBottomWidth: style = s.borderBottomStyle; break;
    case kBorderLeftWidth: style = s.borderLeftStyle; break;
    default: return false;
    }
    // In CSS both styles give the side no border width, whatever width is declared.
    return style == kKwNone || style == kKwHidden;
}

bool isBorderWidth(PropertyID p) {
    return p == kBorderTopWidth || p == kBorderRightWidth || p == kBorderBottomWidth || p == kBorderLeftWidth;
}

// Font sizes are kept in quarter pixels, rounded down: 13.3 becomes 53, which reads back as 13.25.
// The limit 16383.75 is 65535 quarters. The comparison is negated so that NaN enters the branch
// too and becomes 0; negative sizes also become 0.
uint32_t quantiseFontSize(float v) {
    if (!(v <= 16383.75f)) return std::isnan(v) ? 0u : 65535u;
    return uint32_t(std::max(v, 0.0f) * 4.0f);
}

// std::clamp would hand NaN back unchanged, so it is caught first and stored as 0.
float clampOpacity(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Lets the const readers share colorField and floatField, which take a mutable style. Results
// obtained this way must only be read.
ComputedStyle& mutableStyle(const ComputedStyle& s) {
    return const_cast<ComputedStyle&>(s);
}

// Finds the curve parameter s at which x equals t, then returns y at that s. Newton's method comes
// first because it needs few steps; bisection takes over where it fails. The ends are returned
// exactly, without solving.
double cubicBezier(float x1, float y1, float x2, float y2, double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Coefficients of the cubic for nested evaluation. They add up to 1, so the curve ends at 1:
    // x1 0.42 and x2 1 give cx 1.26, bx 0.48 and ax -0.74.
    const double cx = 3.0 * x1, bx = 3.0 * (x2 - x1) - cx, ax = 1.0 - cx - bx;
    const double cy = 3.0 * y1, by = 3.0 * (y2 - y1) - cy, ay = 1.0 - cy - by;
    auto X = [&](double s) { return ((ax * s + bx) * s + cx) * s; };
    auto dX = [&](double s) { return (3 * ax * s + 2 * bx) * s + cx; };
    double s = t;
    bool converged = false;
    for (int i = 0; i < 8; ++i) {
        const double err = X(s) - t;
        if (std::fabs(err) < 1e-6) {
            converged = true;
            break;
        }
        const double d = dX(s);
        // Dividing by an almost zero slope would throw s far outside the curve, so Newton gives up
        // here and leaves the rest to bisection.
        if (std::fabs(d) < 1e-6) break;
        s -= err / d;
    }
    // Halving works because x rises with s as long as x1 and x2 lie between 0 and 1. It starts
    // again from t, as the last Newton value may be outside that range.
    if (!converged) {
        double lo = 0, hi = 1;
        s = t;
        for (int i = 0; i < 32; ++i) {
            const double x = X(s);
            if (std::fabs(x - t) < 1e-6) break;
            if (x < t)
                lo = s;
            else
                hi = s;
            s = (lo + hi) / 2;
        }
    }
    return ((ay * s + by) * s + cy) * s;
}

// For count 4 and t 0.5, k is 2: jump-start gives 3/4, jump-end 2/4, jump-none 2/3 and jump-both
// 3/5.
double steps(StepsPosition position, uint16_t count, double t) {
    const double g = std::clamp(t, 0.0, 1.0);
    // A count of 0 is treated as 1, which avoids a division by zero.
    const double n = std::max<double>(count, 1);
    const double k = std::floor(g * n);
    switch (position) {
    case kJumpStart:
        // At t 1, k already equals n, so the minimum keeps the result from passing 1.
        return std::min(k + 1, n) / n;
    case kJumpEnd:
        return k / n;
    case kJumpNone:
        // With fewer than two steps the divisor n - 1 would be 0, so the result just switches from
        // 0 to 1 at the end.
        if (count < 2) return g >= 1 ? 1 : 0;
        return std::min(k, n - 1) / (n - 1);
    case kJumpBoth:
        return std::min(k + 1, n + 1) / (n + 1);
    default:
        return g;
    }
}

} // namespace

bool isAnimatableProperty(PropertyID p) {
    return p < kPropertyCount && (kAnimatableTable.flags[p] & 1);
}

// Reads the table without a range test, so p must be below kPropertyCount. It reports a float for
// the preferred sizes, although isAnimatableProperty rejects them.
PropertyValueKind animatableKind(PropertyID p) {
    return PropertyValueKind(kAnimatableTable.kinds[p]);
}

std::span<const PropertyID> animatableProperties() {
    return kAnimatableList;
}

qk::Color readColor(const ComputedStyle& style, PropertyID p) {
    const qk::Color* c = colorField(mutableStyle(style), p);
    return c ? *c : qk::Color(0u);
}

void writeColor(ComputedStyle& style, PropertyID p, qk::Color value) {
    qk::Color* c = colorField(style, p);
    if (!c) return;
    *c = value;
    // The flags are set even when the colour itself stays the same, which is why
    // writeColorWouldChange looks at them as well.
    if (p == kColor) style.colorExplicit = 1, style.setsContentPaint = 1;
    if (p == kTextDecorationColor) style.setsContentPaint = 1;
    if (p == kIconColor) style.iconColorExplicit = 1, style.setsContentPaint = 1;
}

bool writeColorWouldChange(const ComputedStyle& style, PropertyID p, qk::Color value) {
    const qk::Color* c = colorField(mutableStyle(style), p);
    if (!c) return false;
    if (*c != value) return true;
    // An equal colour still counts as a change while a flag that writeColor would set is clear;
    // skipping that write would leave the flag unset.
    if (p == kColor) return !style.setsContentPaint || !style.colorExplicit;
    if (p == kTextDecorationColor) return !style.setsContentPaint;
    if (p == kIconColor) return !style.setsContentPaint || !style.iconColorExplicit;
    return false;
}

float readFloat(const ComputedStyle& style, PropertyID p) {
    // The size shares fontSpec with other bits, so it is masked out before the shift. 16 px is
    // stored as 64 quarters.
    if (p == kFontSize) return float((style.fontSpec & kFontSizeBits) >> 11) * 0.25f;
    if (p == kBackdropFilter) return float(style.backdropBlur) * 0.25f;
    const float* f = floatField(mutableStyle(style), p);
    return f ? *f : 0.0f;
}

bool readFloatPercent(const ComputedStyle& style, PropertyID p) {
    const uint8_t* f = percentFlagOf(style, p);
    return f && *f != 0;
}

void writeFloatPercent(ComputedStyle& style, PropertyID p, bool percent) {
    if (uint8_t* f = percentFlagOf(style, p)) *f = percent ? 1 : 0;
}

void writeFloat(ComputedStyle& style, PropertyID p, float value) {
    switch (p) {
    case kFontSize:
        style.fontSpec = (style.fontSpec & ~kFontSizeBits) | (quantiseFontSize(value) << 11);
        return;
    case kBackdropFilter: {
        // Rounds to the nearest quarter, unlike the font size: 2.2 gives 9.3, stored as 9 and read
        // back as 2.25. NaN and negative results fail the test below and store 0.
        const float q = value * 4.0f + 0.5f;
        style.backdropBlur = q > 0 ? uint16_t(std::min(q, 65535.0f)) : 0;
        return;
    }
    case kOpacity:
        style.opacity = clampOpacity(value);
        return;
    case kTextIndent:
    case kTextDecorationThickness:
        style.setsContentPaint = 1;
        break;
    case kWidth:
        // The preferred width follows the width; the float field itself is written after the
        // switch.
        style.prefWidth = value;
        break;
    case kHeight:
        style.prefHeight = value;
        break;
    default:
        break;
    }
    // Marks an offset as set, so that a written 0 differs from an offset never given.
    if (uint8_t* set = offsetSetFlagOf(style, p)) *set = 1;
    // A border width is stored as 0 while its side has style none or hidden, so the border style
    // has to be in place before the width is written.
    float* f = floatField(style, p);
    if (!f) return;
    *f = isBorderWidth(p) && borderSideHidden(style, p) ? 0.0f : value;
}

bool writeFloatWouldChange(const ComputedStyle& style, PropertyID p, float value, bool percent) {
    if (readFloatPercent(style, p) != percent) return true;
    const float stored = readFloat(style, p);
    switch (p) {
    case kFontSize:
        // Compares after quantising: with 13.25 stored, writing 13.3 is no change.
        return float(quantiseFontSize(value)) * 0.25f != stored;
    case kBackdropFilter:
        return stored != value;
    case kOpacity:
        return stored != clampOpacity(value);
    case kTextIndent:
    case kTextDecorationThickness:
        return stored != value || !style.setsContentPaint;
    case kTop:
    case kLeft:
    case kRight:
    case kBottom:
        // An equal value is still a change while the offset is not marked as set.
        return !(*offsetSetFlagOf(style, p) == 1 && stored == value);
    case kWidth:
        return value != style.width || value != style.prefWidth;
    case kHeight:
        return value != style.height || value != style.prefHeight;
    default:
        break;
    }
    if (isBorderWidth(p)) return stored != (borderSideHidden(style, p) ? 0.0f : value);
    if (!floatField(mutableStyle(style), p)) return false;
    return stored != value;
}

// Copies at most kMaxAnimatedShadows layers, for which out needs room. Use shadowsInterpolable to
// learn whether layers would be cut off.
uint8_t snapshotShadows(const ComputedStyle& style, ShadowSpec* out) {
    const uint8_t n = std::min(style.boxShadowCount, kMaxAnimatedShadows);
    if (n != 0 && style.boxShadows) std::copy(style.boxShadows, style.boxShadows + n, out);
    return n;
}

bool shadowsInterpolable(const ComputedStyle& style) {
    return style.boxShadowCount <= kMaxAnimatedShadows;
}

bool shadowsEqual(const ComputedStyle& a, const ComputedStyle& b) {
    // Two styles that share one list need no comparison of layers, just of their counts.
    if (a.boxShadows == b.boxShadows) return a.boxShadowCount == b.boxShadowCount;
    if (a.boxShadowCount != b.boxShadowCount) return false;
    if (a.boxShadowCount == 0) return true;
    if (!a.boxShadows || !b.boxShadows) return false;
    for (uint8_t i = 0; i < a.boxShadowCount; ++i) {
        const ShadowSpec &x = a.boxShadows[i], &y = b.boxShadows[i];
        if (x.offsetX != y.offsetX || x.offsetY != y.offsetY || x.blur != y.blur || x.spread != y.spread ||
            x.color != y.color || x.inset != y.inset)
            return false;
    }
    return true;
}

uint8_t lerpByte(uint8_t a, uint8_t b, double t) {
    // Progress outside 0 to 1 can overshoot the byte range, so the result is clamped: 100 to 200
    // at 1.8 would be 280 and becomes 255.
    const double x = std::clamp(double(a) + (double(b) - double(a)) * t, 0.0, 255.0);
    return uint8_t(x + 0.5);
}

// Premultiplied blending weights the channels by alpha, so a fade from transparent black to red
// does not darken on the way.
qk::Color lerpColor(qk::Color a, qk::Color b, double t) {
    return qk::premultipliedLerp(a, b, t);
}

int16_t lerpInt16(int16_t a, int16_t b, double t) {
    return int16_t(std::lround(double(a) + (double(b) - double(a)) * t));
}

// Layers are paired by index, and the shorter list is filled up with a transparent shadow of size
// zero. A new layer with blur 8 therefore has blur 2 at t 0.25.
void lerpShadows(AnimatableShadowBuffer& buffer, double t) {
    const uint8_t n = std::min<uint8_t>(std::max(buffer.fromCount, buffer.toCount), kMaxAnimatedShadows);
    buffer.outCount = n;
    const ShadowSpec missing{0, 0, 0, 0, 0u, 0};
    for (uint8_t i = 0; i < n; ++i) {
        const ShadowSpec& from = i < buffer.fromCount ? buffer.fromLayers[i] : missing;
        const ShadowSpec& to = i < buffer.toCount ? buffer.toLayers[i] : missing;
        ShadowSpec& out = buffer.outLayers[i];
        out.offsetX = lerpInt16(from.offsetX, to.offsetX, t);
        out.offsetY = lerpInt16(from.offsetY, to.offsetY, t);
        out.blur = lerpInt16(from.blur, to.blur, t);
        out.spread = lerpInt16(from.spread, to.spread, t);
        out.color = lerpColor(qk::Color(from.color), qk::Color(to.color), t).value;
        // Inset cannot be blended, so the target decides at once; a layer that only fades out
        // keeps its own.
        out.inset = i < buffer.toCount ? to.inset : from.inset;
    }
}

double remapEasing(EasingKind kind, StepsPosition position, uint16_t count, float x1, float y1, float x2, float y2,
                   double t) {
    switch (kind) {
    case kEasingCubicBezier:
        return cubicBezier(x1, y1, x2, y2, t);
    case kEasingStepStart:
        return 1;
    case kEasingStepEnd:
        return std::clamp(t, 0.0, 1.0) >= 1 ? 1 : 0;
    case kEasingSteps:
        return steps(position, count, t);
    default:
        return t;
    }
}

double remapEasingPreset(EasingKind kind, uint8_t preset, StepsPosition position, uint16_t count, float x1,
                         float y1, float x2, float y2, double t) {
    if (kind != kEasingPreset) return remapEasing(kind, position, count, x1, y1, x2, y2, t);
    // A preset outside the table, or one without a function, leaves the progress linear.
    if (preset >= qk::kEasingCount) return t;
    const qk::EasingFunction f = qk::getEasingFunction(qk::Easing(preset));
    return f ? f(t) : t;
}

} // namespace zr::css
