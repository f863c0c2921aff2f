/*
 * Fills the clip box with a linear, radial or conic gradient that is laid out on the origin box.
 * paintGradientStep settles the stop list first: blended stops if there are any, then new colours
 * for clear stops, then the filter functions. The list then goes to the painter for the gradient's
 * kind. Both rewriting steps write to the static s_stopScratch, so its content lasts only until
 * the next gradient is prepared. Stop positions are percentages and are expected in ascending
 * order.
 */
#include "zr/styling/css_paint/css_gradient_painter.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_background_blend.h"
#include "zr/styling/css_paint/css_box_geometry.h"
#include "zr/styling/css_paint/css_box_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zr::css {

namespace {

constexpr FillFlags kFillConvex = 4;
constexpr FillFlags kFillEvenOddHole = 21;
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfSqrt2 = 0.70710677f;

// Large enough for any list, since stop counts are uint8_t and premultiplyGradientStops refuses to
// go beyond 255.
GradientStop s_stopScratch[256];

// Works on signed ints, so falling channels come out right: 200 to 100 at 0.25 gives 175.
int lerpChannel(int a, int b, float t) {
    return a + int(std::round(t * float(b - a)));
}

void clipFill(DrawList& list, const CSSBoxGeometry& g, GradientHandle gradient) {
    list.beginPath();
    addBoxPath(list, g.clip, g.styleRadius);
    list.fillPath(gradient, kFillConvex);
}

void paintLinear(DrawList& list, const CSSBoxGeometry& g, const GradientStop* stops, uint8_t count) {
    const ComputedStyle& s = *g.style;
    const float a = s.backgroundGradientAngle * kPi / 180.0f;
    const float sn = std::sin(a), cs = std::cos(a);
    const float ow = g.origin.w, oh = g.origin.h;
    // The extent of the origin box along the gradient's direction: a 200 x 100 box gives 100 at
    // angle 0 and 200 at 90 degrees.
    const float length = 2 * (std::fabs(sn) * ow / 2 + std::fabs(cs) * oh / 2);
    const bool repeating = s.backgroundGradientRepeating == 1;
    const float last = stops[count - 1].position;
    // A repeating gradient gets a line as long as one period. With the last stop at 25 and a
    // length of 200 the line is 50 long, and the divisor below turns position 25 into offset 1.
    // The lower limit of 0.01 keeps the line from shrinking to nothing.
    const float period = repeating && count >= 2 ? std::clamp(last * 0.01f, 0.01f, 1.0f) : 1.0f;
    const float d = length * period;
    const float px = s.backgroundPositionXPercent ? 0.0f : s.backgroundPositionX * g.scale;
    const float py = s.backgroundPositionYPercent ? 0.0f : s.backgroundPositionY * g.scale;
    const float m = sn * px - cs * py;
    const float cx = g.origin.x + ow / 2, cy = g.origin.y + oh / 2;
    const float k0 = -d / 2 - m, k1 = d / 2 - m;
    qk::Color colors[8];
    float offsets[8];
    const float divisor = repeating ? std::max(last, 1.0f) : 100.0f;
    uint32_t n = 0;
    // The arrays hold 8 entries, so longer lists are resampled at 8 even steps from the first stop
    // to the last. Stops that lie between two samples lose their exact place.
    if (count >= 9) {
        uint8_t hint = 0;
        const float first = stops[0].position;
        for (int k = 0; k < 8; ++k) {
            const float p = first + (last - first) * float(k) / 7.0f;
            colors[n] = sampleGradientStops(stops, count, p, &hint);
            offsets[n++] = std::clamp(p / divisor, 0.0f, 1.0f);
        }
    } else {
        for (uint8_t i = 0; i < count; ++i) {
            colors[n] = qk::Color(stops[i].color);
            offsets[n++] = std::clamp(stops[i].position / divisor, 0.0f, 1.0f);
        }
    }
    const GradientHandle gradient = list.createMultiStopLinearGradient(cx + sn * k0, cy - cs * k0, cx + sn * k1,
                                                                       cy - cs * k1, colors, offsets, n, repeating);
    clipFill(list, g, gradient);
}

// big is the larger of rx and ry. Radii are given in its units and shrunk per axis: with rx 100
// and ry 50, a radius of 40 becomes an ellipse of 40 by 20.
struct RadialShape {
    float cx, cy, rx, ry, big;
};

// For an ellipse, the gradient is created as a circle under a scaled state. The state is popped
// before any path is added, so path points are not scaled; ellipseOf shrinks its radii itself to
// match. Circles and shapes without extent need no transform.
GradientHandle radialGradient(DrawList& list, const RadialShape& e, float r1, float r2, qk::Color c1, qk::Color c2) {
    if (!(e.rx > 0 && e.ry > 0 && e.rx != e.ry)) return list.createRadialGradient(e.cx, e.cy, r1, r2, c1, c2);
    list.pushState();
    list.transformTranslate(e.cx, e.cy);
    list.transformScale(e.rx / e.big, e.ry / e.big);
    list.transformTranslate(-e.cx, -e.cy);
    const GradientHandle h = list.createRadialGradient(e.cx, e.cy, r1, r2, c1, c2);
    list.popState();
    return h;
}

void ellipseOf(DrawList& list, const RadialShape& e, float r) {
    list.ellipse(e.cx, e.cy, r * e.rx / e.big, r * e.ry / e.big);
}

// A ring between two radii filled with one two-colour gradient.
void fillRing(DrawList& list, const RadialShape& e, float inner, float outer, qk::Color c0, qk::Color c1) {
    // With an inner radius of 0 or less there is no hole, and the ring becomes a full ellipse with
    // a plain fill.
    const GradientHandle gradient = radialGradient(list, e, inner, outer, c0, c1);
    list.beginPath();
    ellipseOf(list, e, outer);
    if (inner > 0) ellipseOf(list, e, inner);
    list.fillPath(gradient, inner > 0 ? kFillEvenOddHole : kFillConvex);
}

// sx and sy stretch the distances per axis. For an ellipse with rx 100 and ry 50 the caller passes
// 1 and 2, which makes the result comparable with radii in units of big.
float farthestCorner(const CSSBoxGeometry& g, float cx, float cy, float sx, float sy) {
    float far = 0;
    for (float x : {g.clip.x, g.clip.x + g.clip.w})
        for (float y : {g.clip.y, g.clip.y + g.clip.h}) {
            const float dx = (x - cx) * sx, dy = (y - cy) * sy;
            far = std::max(far, std::sqrt(dx * dx + dy * dy));
        }
    return far;
}

void paintRadial(DrawList& list, const CSSBoxGeometry& g, const GradientStop* stops, uint8_t count) {
    const ComputedStyle& s = *g.style;
    RadialShape e;
    e.cx = g.origin.x + g.origin.w * 0.01f * s.backgroundGradientCenterX;
    e.cy = g.origin.y + g.origin.h * 0.01f * s.backgroundGradientCenterY;
    if (s.backgroundGradientEllipse & 1) {
        // Half the side times the square root of 2 is the ellipse through the corners of a centred
        // box: a width of 100 gives 70.7 at extent 100. The circle below uses half the diagonal
        // instead, 50 for a 60 x 80 box.
        e.rx = g.origin.w * kHalfSqrt2 * s.backgroundGradientExtentX * 0.01f;
        e.ry = g.origin.h * kHalfSqrt2 * s.backgroundGradientExtentY * 0.01f;
    } else {
        const float hw = g.origin.w / 2, hh = g.origin.h / 2;
        e.rx = e.ry = s.backgroundGradientExtentX * 0.01f * std::sqrt(hw * hw + hh * hh);
    }
    e.big = std::max(e.rx, e.ry);
    const float R = e.big;
    auto color = [&](int i) { return qk::Color(stops[i].color); };
    auto pos = [&](int i) { return stops[i].position; };
    if (s.backgroundGradientRepeating == 1 && count >= 2 && e.rx > 0 && e.ry > 0) {
        // The rings run past the edges of the box, so they need a clip; the non-repeating way
        // shapes its outermost fill by the box path instead.
        list.pushClipRoundedRect(g.clip.x, g.clip.y, g.clip.w, g.clip.h, g.clip.radii.r[0], g.clip.radii.r[1],
                                 g.clip.radii.r[2], g.clip.radii.r[3]);
        const float period = R * std::clamp(pos(count - 1) * 0.01f, 0.01f, 1.0f);
        const float far = farthestCorner(g, e.cx, e.cy, R / e.rx, R / e.ry);
        // Periods are added until they pass the farthest corner, 256 at most. With R 100, a last
        // stop at 20 and a corner 150 away, the period is 20 and k runs from 0 to 7.
        for (int k = 0; k < 256 && float(k) * period < far; ++k)
            for (int j = 1; j < count; ++j) {
                const float outer = float(k) * period + 0.01f * R * pos(j);
                // Stops at negative positions can put a ring wholly inside the centre, where there
                // is nothing to draw.
                if (outer <= 0) continue;
                const float inner = float(k) * period + 0.01f * R * pos(j - 1);
                fillRing(list, e, inner, outer, color(j - 1), color(j));
            }
        list.popClipRoundedRect();
        return;
    }
    if (count >= 2 && R > 0) {
        float outer = R * std::clamp(pos(count - 1) * 0.01f, 0.0f, 1.0f);
        float inner = R * std::clamp(pos(count - 2) * 0.01f, 0.0f, 1.0f);
        if (outer > 0) {
            // The outermost pair runs on with the last colour to the clip box.
            const GradientHandle gradient = radialGradient(list, e, inner, outer, color(count - 2), color(count - 1));
            list.beginPath();
            addBoxPath(list, g.clip, g.styleRadius);
            // Leaves out the part that the loop below fills. With stops at 0, 50 and 100 and R 80,
            // this fill has a hole of radius 40 and the loop then paints 0 to 40, so translucent
            // colours do not overlap.
            if (inner > 0) ellipseOf(list, e, inner);
            list.fillPath(gradient, inner > 0 ? kFillEvenOddHole : kFillConvex);
        }
        for (int j = count - 2; j >= 1; --j) {
            outer = R * std::clamp(pos(j) * 0.01f, 0.0f, 1.0f);
            inner = R * std::clamp(pos(j - 1) * 0.01f, 0.0f, 1.0f);
            if (outer > 0) fillRing(list, e, inner, outer, color(j - 1), color(j));
        }
        return;
    }
    // Reached with a single stop or without any radius, where no ring can be formed.
    clipFill(list, g, radialGradient(list, e, 0, R, color(0), color(count - 1)));
}

// Kept between calls. Triangle i is always 0, i + 1, i + 2, so a table built for 192 segments also
// serves a fan of 24 with its first 72 entries.
std::vector<uint16_t> s_conicIndices;

// Draws a fan of triangles around the centre with a colour at each vertex. The rim has n + 1
// points, the last one at the angle of the first but with its own colour, so the seam between 100
// and 0 percent can be a hard edge.
void paintConicGradient(DrawList& list, const CSSBoxGeometry& g, const GradientStop* stops, uint8_t count) {
    const ComputedStyle& s = *g.style;
    const float cx = g.origin.x + g.origin.w * 0.01f * s.backgroundGradientCenterX;
    const float cy = g.origin.y + g.origin.h * 0.01f * s.backgroundGradientCenterY;
    const float first = stops[0].position;
    const float period = stops[count - 1].position - first;
    const bool repeating = s.backgroundGradientRepeating == 1 && count > 1 && period > 0;
    auto wrap = [&](float p) {
        if (!repeating) return p;
        // fmod keeps the sign of its first argument, hence the correction below. With stops from
        // 10 to 40, position 75 wraps to 15, while position 0 first gives 0 and then 30.
        float q = std::fmod(p - first, period) + first;
        if (q < first) q += period;
        return q;
    };
    const float G = farthestCorner(g, cx, cy, 1, 1);
    // About one segment per two units of rim: a G of 20 gives 65. The upper limit of 192 is tied
    // to the arrays below, which hold the centre and n + 1 rim points.
    const int n = std::clamp(int(kPi * G + kPi), 24, 192);
    float positions[2 * 194];
    qk::Color colors[194];
    uint8_t hint = 0;
    positions[0] = cx, positions[1] = cy;
    colors[0] = sampleGradientStops(stops, count, wrap(0), &hint);
    const float start = s.backgroundGradientAngle;
    for (int i = 0; i <= n; ++i) {
        const float theta = (start + 360.0f * float(i) / float(n)) * kPi / 180.0f;
        // The rim lies one unit beyond the farthest corner, because the straight edges between its
        // points run inside the circle. Angle 0 points up and angles grow clockwise.
        positions[2 * (i + 1)] = cx + std::sin(theta) * (G + 1);
        positions[2 * (i + 1) + 1] = cy - std::cos(theta) * (G + 1);
        const float p = std::clamp(float(i) / float(n), 0.0f, 1.0f) * 100.0f;
        colors[i + 1] = sampleGradientStops(stops, count, wrap(p), &hint);
    }
    // The fan's index table only grows.
    for (int i = int(s_conicIndices.size() / 3); i < n; ++i) {
        s_conicIndices.push_back(0);
        s_conicIndices.push_back(uint16_t(i + 1));
        s_conicIndices.push_back(uint16_t(i + 2));
    }
    list.pushClipRoundedRect(g.clip.x, g.clip.y, g.clip.w, g.clip.h, g.clip.radii.r[0], g.clip.radii.r[1],
                             g.clip.radii.r[2], g.clip.radii.r[3]);
    list.indexedTriList(positions, nullptr, uint32_t(n + 2), colors, uint32_t(n + 2), s_conicIndices.data(),
                        uint32_t(3 * n), 0xFFFF);
    list.popClipRoundedRect();
}

} // namespace

// Positions outside the list take the colour of the nearest end. hint may be null; otherwise it
// remembers the interval, so rising positions need not search from the start.
qk::Color sampleGradientStops(const GradientStop* stops, uint8_t count, float position, uint8_t* hint) {
    if (!stops || count == 0) return qk::Color(0u);
    if (position <= stops[0].position) return qk::Color(stops[0].color);
    if (position >= stops[count - 1].position) return qk::Color(stops[count - 1].color);
    // The hint helps only while positions rise. After a step back, as when a repeating conic
    // gradient wraps, the search starts again at 0.
    int i = hint && *hint < count - 1 && position >= stops[*hint].position ? *hint : 0;
    // Of two stops at one position the later wins: with stops at 0, 50, 50 and 100, position 50
    // takes the colour of the second 50.
    while (i + 1 < count - 1 && position >= stops[i + 1].position)
        ++i;
    if (hint) *hint = uint8_t(i);
    const float span = stops[i + 1].position - stops[i].position;
    const float t = span != 0 ? (position - stops[i].position) / span : 0.0f;
    const qk::Color a(stops[i].color), b(stops[i + 1].color);
    return qk::Color(uint8_t(lerpChannel(a.r(), b.r(), t)), uint8_t(lerpChannel(a.g(), b.g(), t)),
                     uint8_t(lerpChannel(a.b(), b.b(), t)), uint8_t(lerpChannel(a.a(), b.a(), t)));
}

// Gives fully clear stops the colour channels of their visible neighbours and leaves alpha at 0,
// so that a fade does not pass through the clear stop's own colour. On false, dst and outCount are
// untouched and the caller goes on with src. dst must not be src, since doubled stops make writing
// run ahead of reading.
bool premultiplyGradientStops(const GradientStop* src, uint8_t count, GradientStop* dst, uint8_t& outCount) {
    if (!src || count < 2) return false;
    int firstVisible = -1, lastVisible = -1;
    bool anyClear = false;
    for (int i = 0; i < count; ++i) {
        if (qk::Color(src[i].color).a() == 0) {
            anyClear = true;
        } else {
            if (firstVisible < 0) firstVisible = i;
            lastVisible = i;
        }
    }
    if (!anyClear || firstVisible < 0) return false;
    auto withChannels = [](uint32_t color, uint32_t from) { return (color & 0xFF000000u) | (from & 0x00FFFFFFu); };
    // Plan the doublings first so that the list can be left alone.
    int doublings = 0;
    for (int i = firstVisible + 1; i < lastVisible; ++i) {
        // Has to pick the same stops as the doubling branch in the loop below, or the limit of 255
        // would be checked against a wrong count.
        const bool single = qk::Color(src[i].color).a() == 0 && qk::Color(src[i - 1].color).a() != 0 &&
                            qk::Color(src[i + 1].color).a() != 0;
        if (single && (src[i - 1].color & 0xFFFFFFu) != (src[i + 1].color & 0xFFFFFFu)) ++doublings;
    }
    if (count + doublings > 255) return false;
    int n = 0;
    int prevVisible = -1;
    for (int i = 0; i < count; ++i) {
        const GradientStop& st = src[i];
        if (qk::Color(st.color).a() != 0) {
            dst[n++] = st;
            prevVisible = i;
            continue;
        }
        // Clear stops ahead of the first visible one have no colour before them and borrow from
        // it; those after the last visible one borrow from that.
        if (prevVisible < 0) {
            dst[n++] = {withChannels(st.color, src[firstVisible].color), st.position};
            continue;
        }
        int nextVisible = i + 1;
        while (nextVisible < count && qk::Color(src[nextVisible].color).a() == 0)
            ++nextVisible;
        if (nextVisible >= count) {
            dst[n++] = {withChannels(st.color, src[lastVisible].color), st.position};
            continue;
        }
        const uint32_t before = src[prevVisible].color, after = src[nextVisible].color;
        const bool lastOfRun = nextVisible == i + 1;
        const bool single = lastOfRun && prevVisible == i - 1;
        // One clear stop between red and blue becomes two at the same position: red fades to clear
        // red, then clear blue rises to blue.
        if (single && (before & 0xFFFFFFu) != (after & 0xFFFFFFu)) {
            dst[n++] = {withChannels(st.color, before), st.position};
            dst[n++] = {withChannels(st.color, after), st.position};
        } else {
            // In a run of clear stops the last takes the colour that follows and the others the
            // colour before, so the change of hue happens where nothing is visible.
            dst[n++] = {withChannels(st.color, lastOfRun ? after : before), st.position};
        }
    }
    outCount = uint8_t(n);
    return true;
}

// dst may be the same array as src, as it can be in paintGradientStep, because each entry is read
// before it is written. Positions stay as they are.
bool filterGradientStops(const ComputedStyle& style, const GradientStop* src, uint8_t count, GradientStop* dst) {
    if (!src || count == 0 || !style.filterFunctions || style.filterFunctionCount == 0) return false;
    for (uint8_t i = 0; i < count; ++i)
        dst[i] = {filterColor(style, qk::Color(src[i].color)).value, src[i].position};
    return true;
}

void paintGradientStep(DrawList& list, const CSSBoxGeometry& g) {
    const ComputedStyle& s = *g.style;
    if (s.hasBackgroundGradient != 1 || g.empty || s.backgroundGradientStopCount == 0) return;
    if (g.origin.w <= 0 || g.origin.h <= 0 || g.clip.w <= 0 || g.clip.h <= 0) return;
    const GradientStop* stops = s.backgroundGradientStops;
    uint8_t count = s.backgroundGradientStopCount;
    if (!stops) return;
    uint8_t blendedCount = 0;
    if (const GradientStop* blended = getOrBuildBlendedGradientStops(&s, blendedCount)) {
        stops = blended;
        count = blendedCount;
    }
    uint8_t prepared = 0;
    // Runs before the filter, so that the filter also works on the channels that clear stops have
    // borrowed.
    if (premultiplyGradientStops(stops, count, s_stopScratch, prepared)) {
        stops = s_stopScratch;
        count = prepared;
    }
    if (filterGradientStops(s, stops, count, s_stopScratch)) stops = s_stopScratch;
    switch (s.backgroundGradientKind) {
    case kGradientLinear:
        paintLinear(list, g, stops, count);
        break;
    case kGradientRadial:
        paintRadial(list, g, stops, count);
        break;
    default:
        paintConicGradient(list, g, stops, count);
        break;
    }
}

} // namespace zr::css
