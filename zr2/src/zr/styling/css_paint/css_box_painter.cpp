/*
 * Turns one computed style into draw-list commands, from the back of the box to the front.
 * paintCSSStyle leaves early when the style or the rect can show nothing, then fills one
 * CSSBoxGeometry, whose scaled boxes and radii the painting steps share. The blended background is
 * looked up before the colour is painted, since its coverage decides which part of the colour is
 * left out. A style transform is pushed ahead of the first step and popped after the last, so they
 * all draw in the same space.
 */
#include "zr/styling/css_paint/css_box_painter.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/color_filter_chain.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_box_geometry.h"

#include <algorithm>

namespace zr::css {

namespace {

// For paths with a single outline. Paths that add an inner box after the outer one take
// kFillEvenOddHole instead, so that the overlap stays unfilled.
constexpr FillFlags kFillConvex = 4;
constexpr FillFlags kFillEvenOddHole = 21;

bool hiddenStyle(uint32_t borderStyle) {
    return borderStyle == kKwNone || borderStyle == kKwHidden;
}

// Style, width and alpha must all let the same side show: a 2-unit side with alpha 0 does not
// count. The three arrays share the order top, right, bottom, left.
bool anyVisibleBorder(const ComputedStyle& s) {
    const float widths[4] = {s.borderTopWidth, s.borderRightWidth, s.borderBottomWidth, s.borderLeftWidth};
    const uint8_t styles[4] = {s.borderTopStyle, s.borderRightStyle, s.borderBottomStyle, s.borderLeftStyle};
    const qk::Color colors[4] = {s.borderTopColor, s.borderRightColor, s.borderBottomColor, s.borderLeftColor};
    for (int i = 0; i < 4; ++i)
        if (!hiddenStyle(styles[i]) && widths[i] > 0 && colors[i].a() != 0) return true;
    return false;
}

bool visibleOutline(const ComputedStyle& s) {
    return !hiddenStyle(s.outlineStyle) && s.outlineWidth > 0 && s.outlineColor.a() != 0;
}

// Count and pointer are tested together, so the shadow loops can index the array without checking
// it again.
bool hasBoxShadows(const ComputedStyle& s) {
    return s.boxShadowCount != 0 && s.boxShadows != nullptr;
}

bool hasDropShadows(const ComputedStyle& s) {
    return s.dropShadowCount != 0 && s.dropShadows != nullptr;
}

// The transform origin is not tested, because without rotation, skew or scale the moves to it and
// back cancel out.
bool isTransformed(const ComputedStyle& s) {
    return s.scaleX != 1 || s.scaleY != 1 || s.skewX != 0 || s.skewY != 0 || s.transformRotate != 0;
}

// Insets of a box keyword: none for border-box, the borders otherwise, the
// padding as well for content-box.
void boxInsets(const ComputedStyle& s, uint32_t keyword, float scale, float out[4]) {
    // The order is top, right, bottom, left, in scaled units. With scale 2, a border of 1 and a
    // padding of 3, each side is 0 for border-box, 8 for content-box and 2 for any other keyword.
    out[0] = out[1] = out[2] = out[3] = 0;
    if (keyword == kKwBorderBox) return;
    out[0] = s.borderTopWidth * scale;
    out[1] = s.borderRightWidth * scale;
    out[2] = s.borderBottomWidth * scale;
    out[3] = s.borderLeftWidth * scale;
    if (keyword != kKwContentBox) return;
    out[0] += s.paddingTop * scale;
    out[1] += s.paddingRight * scale;
    out[2] += s.paddingBottom * scale;
    out[3] += s.paddingLeft * scale;
}

// Insets larger than the box give size 0, never a negative one: 100 wide with 60 left and 50 right
// becomes 0. A corner radius of 10 between insets of 6 and 4 becomes 4. g.outer must be resolved
// before this runs.
RadiusBox insetBox(const CSSBoxGeometry& g, const float inset[4]) {
    RadiusBox b;
    b.x = g.x0 + inset[3];
    b.y = g.y0 + inset[0];
    b.w = std::max(g.w - inset[3] - inset[1], 0.0f);
    b.h = std::max(g.h - inset[0] - inset[2], 0.0f);
    // Each corner loses the larger of the two insets that meet there.
    const float corner[4] = {std::max(inset[3], inset[0]), std::max(inset[1], inset[0]),
                             std::max(inset[1], inset[2]), std::max(inset[3], inset[2])};
    for (int i = 0; i < 4; ++i)
        b.radii.r[i] = std::max(g.outer.r[i] - corner[i], 0.0f);
    const bool anyInset = inset[0] > 0 || inset[1] > 0 || inset[2] > 0 || inset[3] > 0;
    // Radii that fitted the outer box may not fit the smaller one. In a box 100 wide, a top-right
    // radius of 90 with only a left inset of 50 stays 90 while the width falls to 50, so it has to
    // be scaled down again.
    if (g.outer.anyPositive() && anyInset)
        clampCornerRadii(b.w, b.h, b.radii.r[0], b.radii.r[1], b.radii.r[2], b.radii.r[3]);
    return b;
}

// Moves the origin point to zero, transforms and moves back, so that this point stays in place. A
// percentage origin is a share of the box side (50 on a width of 200 is 100 units), any other is a
// scaled length. The state stays pushed, and the caller has to pop it.
void pushStyleTransform(DrawList& list, const ComputedStyle& s, const CSSBoxGeometry& g) {
    const float ox = g.x0 + s.transformOriginX * (s.transformOriginXPercent ? g.w * 0.01f : g.scale);
    const float oy = g.y0 + s.transformOriginY * (s.transformOriginYPercent ? g.h * 0.01f : g.scale);
    list.pushState();
    list.transformTranslate(ox, oy);
    if (s.transformRotate != 0) list.transformRotateDeg(s.transformRotate);
    if (s.skewX != 0 || s.skewY != 0) list.transformSkewDeg(s.skewX, s.skewY);
    if (s.scaleX != 1 || s.scaleY != 1) list.transformScale(s.scaleX, s.scaleY);
    list.transformTranslate(-ox, -oy);
}

void paintDropShadows(DrawList& list, const CSSBoxGeometry& g) {
    const ComputedStyle& s = *g.style;
    // Runs from the last shadow to the first, so the first one listed ends up on top. The index is
    // signed because it has to fall below 0 to end the loop.
    for (int i = int(s.dropShadowCount) - 1; i >= 0; --i) {
        const ShadowSpec& sh = s.dropShadows[i];
        const qk::Color color(sh.color);
        if (color.a() == 0) continue;
        const qk::RectT<float> r(g.x0 + sh.offsetX * g.scale, g.y0 + sh.offsetY * g.scale, g.w, g.h);
        const float blur = sh.blur * g.scale;
        if (blur > 0) {
            // boxShadow takes a single radius, hence the average of the four; the sharp shadow
            // below keeps each corner's own radius.
            list.boxShadow(r, g.averageRadius, blur * 0.5f, color, false, 0, 0, 0, 0, 0);
        } else {
            list.beginPath();
            list.roundedRectVarying(r.x, r.y, r.w, r.h, g.outer.r[0], g.outer.r[1], g.outer.r[2], g.outer.r[3]);
            list.fillPath(color, kFillConvex);
        }
    }
}

void paintOuterShadows(DrawList& list, const CSSBoxGeometry& g) {
    const ComputedStyle& s = *g.style;
    for (int i = int(s.boxShadowCount) - 1; i >= 0; --i) {
        const ShadowSpec& sh = s.boxShadows[i];
        const qk::Color color(sh.color);
        if (sh.inset || color.a() == 0) continue;
        const float sp = sh.spread * g.scale;
        // Spread grows the rect on both sides: 5 on a width of 100 gives 110, starting 5 further
        // left. A negative spread can use up the whole rect, which is why the size is checked
        // next.
        const qk::RectT<float> r(g.x0 + sh.offsetX * g.scale - sp, g.y0 + sh.offsetY * g.scale - sp, g.w + 2 * sp,
                                 g.h + 2 * sp);
        if (r.w <= 0 || r.h <= 0) continue;
        const float blur = sh.blur * g.scale;
        if (blur > 0) {
            list.boxShadow(r, std::max(g.averageRadius + sp, 0.0f), blur * 0.5f, color, false, 0, 0, 0, 0, 0);
            continue;
        }
        list.beginPath();
        if (!g.styleRadius && sp == 0) {
            list.rect(r.x, r.y, r.w, r.h);
        } else {
            float rr[4];
            // Corners follow the spread but stop at 0: a radius of 5 with a spread of -8 gives 0
            // rather than -3.
            for (int k = 0; k < 4; ++k)
                rr[k] = std::max(g.outer.r[k] + sp, 0.0f);
            list.roundedRectVarying(r.x, r.y, r.w, r.h, rr[0], rr[1], rr[2], rr[3]);
        }
        list.fillPath(color, kFillConvex);
    }
}

void paintInsetShadows(DrawList& list, const CSSBoxGeometry& g) {
    const ComputedStyle& s = *g.style;
    for (int i = int(s.boxShadowCount) - 1; i >= 0; --i) {
        const ShadowSpec& sh = s.boxShadows[i];
        const qk::Color color(sh.color);
        if (!sh.inset || color.a() == 0) continue;
        const float ox = sh.offsetX * g.scale, oy = sh.offsetY * g.scale;
        const float b = sh.blur * g.scale, sp = sh.spread * g.scale;
        // Without offset, blur and spread the shadow's rect is the box itself, so nothing of it
        // would show inside.
        if (ox == 0 && oy == 0 && b == 0 && sp == 0) continue;
        // Spread works inwards here: 5 on a width of 100 leaves 90. The real box size and radius
        // are passed as well, with the offset negated, because that is where the box lies as seen
        // from the moved shadow.
        list.boxShadow(g.x0 + ox + sp, g.y0 + oy + sp, g.w - 2 * sp, g.h - 2 * sp,
                       std::max(g.averageRadius - sp, 0.0f), b * 0.5f, color, true, g.w, g.h, g.averageRadius, -ox,
                       -oy);
    }
}

// Takes one of three ways: a feathered gradient when the style blurs, a plain quad in the simplest
// case, or a path that may have a hole. The filtered colour is what gets filled, so its alpha is
// tested again after the first check.
void paintBackgroundColor(DrawList& list, const CSSBoxGeometry& g, const BlendedBackground& blend) {
    const ComputedStyle& s = *g.style;
    if (s.backgroundColor.a() == 0 && s.backgroundImage == 0) return;
    if (g.clip.w <= 0 || g.clip.h <= 0) return;
    const qk::Color c = filterColor(s, s.backgroundColor);
    const float blur = s.filterBlur * g.scale;
    if (blur > 0.5f && s.hasBackgroundGradient != 1 && c.a() != 0 && s.backgroundImage == 0) {
        list.beginPath();
        // The filled rect is larger than the clip box by the blur on each side, which gives the
        // fade room outside the box. The outer colour differs in alpha alone, so the edge fades
        // without shifting its hue.
        list.rect(g.clip.x - blur, g.clip.y - blur, g.clip.w + 2 * blur, g.clip.h + 2 * blur);
        qk::Color clear = c;
        clear.setA(0);
        const GradientHandle feathered =
            list.createBoxGradient(g.clip.x, g.clip.y, g.clip.w, g.clip.h, g.clip.radii.largest(), 2 * blur, c, clear);
        list.fillPath(feathered, kFillConvex);
        return;
    }
    if (c.a() == 0) return;
    // A quad can express neither round corners nor a hole, so one failed condition here sends the
    // colour through the path below.
    if (!g.styleRadius && blend.coverage == 0 && s.backgroundClip == kKwBorderBox && list.transformMark < 0) {
        list.fillQuad(g.clip.x, g.clip.y, g.clip.w, g.clip.h, c);
        return;
    }
    list.beginPath();
    addBoxPath(list, g.clip, g.styleRadius);
    // Where the composite lies the colour is inside it already: leave a hole.
    if (blend.coverage == 2 && c.a() != 255) {
        // Painting a translucent colour under a composite that already holds it would count it
        // twice: alpha 128 would build up to about 192. Opaque colours skip both hole branches and
        // fill the box in one piece.
        list.rect(blend.hole.x, blend.hole.y, blend.hole.w, blend.hole.h);
        list.fillPath(c, kFillEvenOddHole);
    } else if (blend.coverage == 1 && c.a() != 255 && g.origin.w > 0 && g.origin.h > 0) {
        addBoxPath(list, g.origin, g.styleRadius);
        list.fillPath(c, kFillEvenOddHole);
    } else {
        list.fillPath(c, kFillConvex);
    }
}

} // namespace

float CornerRadii::largest() const {
    return std::max(std::max(r[0], r[1]), std::max(r[2], r[3]));
}

// Errs towards painting: a background image or layer counts by its mere presence, so false does
// not promise that something will appear.
bool paintsNothing(const ComputedStyle& s) {
    if (s.backgroundColor.a() != 0 || s.backgroundImage != 0) return false;
    if (anyVisibleBorder(s) || visibleOutline(s)) return false;
    if (hasBoxShadows(s) || hasDropShadows(s)) return false;
    return !hasBorderImage(s) && s.hasBackgroundGradient == 0 && s.backgroundLayerCount == 0;
}

// Needs an image, at least one side whose style is not hidden, and then either the fill flag or a
// side on which the image has some width.
bool hasBorderImage(const ComputedStyle& s) {
    const BorderImageSpec* bi = s.borderImage;
    if (!bi || bi->image == 0) return false;
    const uint8_t styles[4] = {s.borderTopStyle, s.borderRightStyle, s.borderBottomStyle, s.borderLeftStyle};
    const float widths[4] = {s.borderTopWidth, s.borderRightWidth, s.borderBottomWidth, s.borderLeftWidth};
    bool anyStyled = false;
    for (uint8_t st : styles)
        anyStyled |= !hiddenStyle(st);
    if (!anyStyled) return false;
    if (bi->fill) return true;
    for (int i = 0; i < 4; ++i) {
        if (hiddenStyle(styles[i])) continue;
        // Without widths of its own the image uses those of the borders, so a side with border
        // width 0 gives it no room.
        if (!bi->hasWidth) {
            if (widths[i] > 0) return true;
            continue;
        }
        // Each side has two bits, the top in the lowest pair: a widthKinds of 16 means unit 1 for
        // the bottom, as (16 >> 4) & 3 is 1. Unit 1 counts only on a side whose border width is
        // above 0.
        const uint8_t unit = (bi->widthKinds >> (2 * i)) & 3;
        if (bi->width[i] > 0 && (unit != 1 || widths[i] > 0)) return true;
    }
    return false;
}

// A percentage is not multiplied by scale, since base is already in list units: 50 percent of a
// base of 40 is 20.
float resolveCornerRadius(float value, bool percent, float base, float scale) {
    return percent ? value * base * 0.01f : value * scale;
}

// The tightest side sets the factor for all four corners, which keeps their proportions. On a 100
// x 100 box, two top radii of 80 need 160, so the factor is 0.625 and both become 50.
void clampCornerRadii(float width, float height, float& topLeft, float& topRight, float& bottomRight,
                      float& bottomLeft) {
    float f = 1;
    auto fit = [&f](float span, float sum) {
        if (sum > 0 && span < sum) f = std::min(f, span / sum);
    };
    fit(width, topLeft + topRight);
    fit(width, bottomLeft + bottomRight);
    fit(height, topLeft + bottomLeft);
    fit(height, topRight + bottomRight);
    if (f >= 1) return;
    // A negative side length would make the factor negative, and the radii with it.
    f = std::max(f, 0.0f);
    topLeft *= f;
    topRight *= f;
    bottomRight *= f;
    bottomLeft *= f;
}

void resolveCornerRadii(const ComputedStyle& s, float width, float height, float scale, float radii[4]) {
    const float base = std::min(width, height);
    radii[0] = resolveCornerRadius(s.borderTopLeftRadius, s.borderTopLeftRadiusPercent, base, scale);
    radii[1] = resolveCornerRadius(s.borderTopRightRadius, s.borderTopRightRadiusPercent, base, scale);
    radii[2] = resolveCornerRadius(s.borderBottomRightRadius, s.borderBottomRightRadiusPercent, base, scale);
    radii[3] = resolveCornerRadius(s.borderBottomLeftRadius, s.borderBottomLeftRadiusPercent, base, scale);
    clampCornerRadii(width, height, radii[0], radii[1], radii[2], radii[3]);
}

qk::Color filterColor(const ComputedStyle& style, qk::Color color) {
    if (!style.filterFunctions || style.filterFunctionCount == 0) return color;
    return applyFilterChainImpl(color, style.filterFunctions, style.filterFunctionCount);
}

void computeBoxGeometry(CSSBoxGeometry& g, const qk::RectT<int>& rect, const ComputedStyle& s, float scale) {
    g.style = &s;
    g.scale = scale;
    g.x0 = float(rect.x);
    g.y0 = float(rect.y);
    g.w = float(rect.w);
    g.h = float(rect.h);
    g.empty = rect.w < 1 || rect.h < 1;
    // The outer radii come first, because insetBox derives the radii of the clip and origin boxes
    // from them.
    resolveCornerRadii(s, g.w, g.h, scale, g.outer.r);
    // Tests the raw style values, so the flag stays set even where clamping brings the resolved
    // radii down to 0.
    g.styleRadius = s.borderTopLeftRadius > 0 || s.borderTopRightRadius > 0 ||
                    s.borderBottomRightRadius > 0 || s.borderBottomLeftRadius > 0;
    float inset[4];
    boxInsets(s, s.backgroundClip, scale, inset);
    g.clip = insetBox(g, inset);
    boxInsets(s, s.backgroundOrigin, scale, inset);
    g.origin = insetBox(g, inset);
    g.averageRadius = (g.outer.r[0] + g.outer.r[1] + g.outer.r[2] + g.outer.r[3]) * 0.25f;
}

void addBoxPath(DrawList& list, const RadiusBox& box, bool rounded) {
    if (rounded)
        list.roundedRectVarying(box.x, box.y, box.w, box.h, box.radii.r[0], box.radii.r[1], box.radii.r[2],
                                box.radii.r[3]);
    else
        list.rect(box.x, box.y, box.w, box.h);
}

// The flag belongs to the caller and has to outlive the calls, or the warning would come again.
void warnOnce(bool& flag, const char* text) {
    if (flag) return;
    flag = true;
    ZRSystem::getLogger().log(LogLevel::Warning, qk::ImmutableString(text));
}

void paintCSSStyle(DrawList* list, const qk::RectT<int>& rect, const ComputedStyle* style,
                   BitmapFragmentManager* manager, float scale) {
    if (!list || !style || paintsNothing(*style)) return;
    const ComputedStyle& s = *style;
    const bool empty = rect.w < 1 || rect.h < 1;
    // An empty rect can still show something: a box shadow with spread 4 around a 0 x 0 box is 8 x
    // 8 units.
    if (empty && !anyVisibleBorder(s) && !visibleOutline(s) && !hasBoxShadows(s) && !hasDropShadows(s)) return;
    CSSBoxGeometry g;
    computeBoxGeometry(g, rect, s, scale);
    const bool transformed = isTransformed(s);
    // No return may come between this push and the popState at the end, or the transform would
    // leak into whatever the list draws next.
    if (transformed) pushStyleTransform(*list, s, g);
    if (!empty && hasDropShadows(s)) paintDropShadows(*list, g);
    if (hasBoxShadows(s)) paintOuterShadows(*list, g);
    // Coverage stays 0 unless a lookup changes it, and the colour then fills the whole clip box.
    BlendedBackground blend;
    if (manager && s.backgroundBlendMode != 0 && !empty) blend = lookupBlendedBackground(*list, g, *manager);
    if (!empty && blend.coverage != 3) paintBackgroundColor(*list, g, blend);
    if (!empty && s.hasBackgroundGradient == 1) paintGradientStep(*list, g);
    if (!empty && manager) paintImageLayersStep(*list, g, *manager, blend);
    if (!empty && hasBoxShadows(s)) paintInsetShadows(*list, g);
    // Called for empty rects too, unlike the background steps.
    paintBorderStep(*list, g, manager);
    paintOutlineStep(*list, g);
    if (transformed) list->popState();
}

} // namespace zr::css
