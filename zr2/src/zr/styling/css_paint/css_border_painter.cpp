/*
 * Paints a box's border and its outline as strokes, filled bands or slices of an image.
 * paintBorderStep tries the border image first and falls back to paintBorders, which reads the
 * four sides into a Sides and chooses one painter for the whole box: bands if a side has a 3-D
 * style, a single stroke if all sides match, otherwise straight lines or arcs. Arrays of four run
 * top, right, bottom, left for sides and clockwise from the top-left for corners, so side i starts
 * at corner i and ends at corner i + 1. paintOutlineStep works on its own and draws outside the
 * box through strokeOutline.
 */
#include "zr/styling/css_paint/css_border_painter.h"

#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_box_geometry.h"
#include "zr/styling/css_paint/css_box_painter.h"

#include <algorithm>
#include <cmath>

namespace zr::css {

namespace {

constexpr StrokeFlags kStrokeButt = 16;
constexpr StrokeFlags kStrokeDotted = 21;
constexpr FillFlags kFillConvex = 4;
constexpr FillFlags kFillConcave = 5;
constexpr float kKappaComplement = 0.44771528f;

// The values index the side arrays, and pathSide also uses them as the number of the corner where
// the side begins, so the order can't change.
enum Side { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

bool hiddenStyle(uint32_t s) {
    return s == kKwNone || s == kKwHidden;
}

bool is3D(uint8_t s) {
    return s == kKwGroove || s == kKwRidge || s == kKwInset || s == kKwOutset;
}

struct Sides {
    float width[4];
    qk::Color color[4];
    uint8_t style[4];
};

// Hidden sides come back with width 0, so the painters need to test the width and not the style.
// The other widths are already multiplied by g.scale and must not be scaled again.
Sides readSides(const CSSBoxGeometry& g) {
    const ComputedStyle& s = *g.style;
    Sides out{{s.borderTopWidth, s.borderRightWidth, s.borderBottomWidth, s.borderLeftWidth},
              {s.borderTopColor, s.borderRightColor, s.borderBottomColor, s.borderLeftColor},
              {s.borderTopStyle, s.borderRightStyle, s.borderBottomStyle, s.borderLeftStyle}};
    for (int i = 0; i < 4; ++i)
        out.width[i] = hiddenStyle(out.style[i]) ? 0.0f : out.width[i] * g.scale;
    return out;
}

// Strokes the path the caller has just built. The dash length follows the width: at width 4 the
// first dash parameter is 8 for dotted and 24 for dashed. A style without a branch here, such as a
// thin double, comes out solid.
void strokeBorderLine(DrawList& list, uint8_t style, qk::Color color, float width) {
    if (style == kKwDotted) {
        list.strokePathDashed(color, width, kStrokeDotted, DashParameters{2 * width, 0.4f, 0});
    } else if (style == kKwDashed) {
        list.strokePathDashed(color, width, kStrokeButt, DashParameters{6 * width, 0.5f, 0});
    } else {
        list.strokePath(color, width, kStrokeButt);
    }
}

// Builds the box outline moved inwards by d. The radii shrink by the same d, so the curves keep
// their centres, and a radius smaller than d ends as a square corner.
void insetPath(DrawList& list, const CSSBoxGeometry& g, float d) {
    list.beginPath();
    if (g.styleRadius) {
        float r[4];
        for (int i = 0; i < 4; ++i)
            r[i] = std::max(g.outer.r[i] - d, 0.0f);
        list.roundedRectVarying(g.x0 + d, g.y0 + d, g.w - 2 * d, g.h - 2 * d, r[0], r[1], r[2], r[3]);
    } else {
        list.rect(g.x0 + d, g.y0 + d, g.w - 2 * d, g.h - 2 * d);
    }
}

// Reads side 0 for everything, so it may be called only when all four sides agree in width, colour
// and style.
void paintUniform(DrawList& list, const CSSBoxGeometry& g, const Sides& sd) {
    const float wd = sd.width[0];
    const qk::Color c = filterColor(*g.style, sd.color[0]);
    // Two strokes of a third each, with a gap of a third. At width 6 the centre lines lie at 1 and
    // 5 and the strokes are 2 wide, covering 0 to 2 and 4 to 6. Below 3 the border is drawn as one
    // solid line.
    if (sd.style[0] == kKwDouble && wd >= 3) {
        for (float d : {wd / 6, 5 * wd / 6}) {
            insetPath(list, g, d);
            list.strokePath(c, wd / 3, kStrokeButt);
        }
        return;
    }
    // A stroke spreads to both sides of its path, so the path runs half a width inside the outer
    // edge.
    insetPath(list, g, wd / 2);
    strokeBorderLine(list, sd.style[0], c, wd);
}

void paintStraight(DrawList& list, const CSSBoxGeometry& g, const Sides& sd) {
    const float x0 = g.x0, y0 = g.y0, x1 = g.x0 + g.w, y1 = g.y0 + g.h;
    // Each line runs the full length of the box, so neighbours overlap in the corners and the side
    // drawn later lies on top there.
    const float lines[4][4] = {{x0, y0 + sd.width[kTop] / 2, x1, y0 + sd.width[kTop] / 2},
                               {x1 - sd.width[kRight] / 2, y0, x1 - sd.width[kRight] / 2, y1},
                               {x0, y1 - sd.width[kBottom] / 2, x1, y1 - sd.width[kBottom] / 2},
                               {x0 + sd.width[kLeft] / 2, y0, x0 + sd.width[kLeft] / 2, y1}};
    for (int i = 0; i < 4; ++i) {
        if (sd.width[i] <= 0) continue;
        list.beginPath();
        list.moveTo(lines[i][0], lines[i][1]);
        list.lineTo(lines[i][2], lines[i][3]);
        strokeBorderLine(list, sd.style[i], filterColor(*g.style, sd.color[i]), sd.width[i]);
    }
}

// --- Filled bands for the 3-D styles -------------------------------------

struct BorderRing {
    float x, y, w, h;
    // Separate radii per axis, because a corner between sides of different width is round outside
    // but elliptical further in.
    float rx[4], ry[4];
};

// The box edge at fraction f of the border's depth: 0 is the outer edge, 1 the inner one. With an
// outer radius of 20, a left width of 12 and a top width of 4, the top-left corner at f = 0.5 has
// rx = 14 and ry = 18.
BorderRing ringAt(const CSSBoxGeometry& g, const float wd[4], float f) {
    BorderRing r;
    r.x = g.x0 + f * wd[kLeft];
    r.y = g.y0 + f * wd[kTop];
    r.w = g.w - f * (wd[kLeft] + wd[kRight]);
    r.h = g.h - f * (wd[kTop] + wd[kBottom]);
    // For each corner, the side whose width reduces the horizontal radius and the one that reduces
    // the vertical radius.
    const int horizontal[4] = {kLeft, kRight, kRight, kLeft};
    const int vertical[4] = {kTop, kTop, kBottom, kBottom};
    for (int c = 0; c < 4; ++c) {
        r.rx[c] = std::max(g.outer.r[c] - f * wd[horizontal[c]], 0.0f);
        r.ry[c] = std::max(g.outer.r[c] - f * wd[vertical[c]], 0.0f);
    }
    return r;
}

struct Pt {
    float x, y;
};

Pt mix(Pt a, Pt b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The clockwise quarter-ellipse of one corner, from the previous side's
// edge to the next side's edge.
void cornerCurve(const BorderRing& r, int c, Pt out[4]) {
    // The control points lie this fraction of the radius away from the sharp corner, the usual
    // cubic approximation of a quarter ellipse.
    const float k = kKappaComplement;
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    const float rx = r.rx[c], ry = r.ry[c];
    // A square corner becomes four equal points, so pathSide can treat it like a curve and needs
    // no branch of its own.
    if (rx <= 0 || ry <= 0) {
        const Pt p = c == 0 ? Pt{x0, y0} : c == 1 ? Pt{x1, y0} : c == 2 ? Pt{x1, y1} : Pt{x0, y1};
        out[0] = out[1] = out[2] = out[3] = p;
        return;
    }
    switch (c) {
    case 0:
        out[0] = {x0, y0 + ry}, out[1] = {x0, y0 + k * ry}, out[2] = {x0 + k * rx, y0}, out[3] = {x0 + rx, y0};
        break;
    case 1:
        out[0] = {x1 - rx, y0}, out[1] = {x1 - k * rx, y0}, out[2] = {x1, y0 + k * ry}, out[3] = {x1, y0 + ry};
        break;
    case 2:
        out[0] = {x1, y1 - ry}, out[1] = {x1, y1 - k * ry}, out[2] = {x1 - k * rx, y1}, out[3] = {x1 - rx, y1};
        break;
    default:
        out[0] = {x0 + rx, y1}, out[1] = {x0 + k * rx, y1}, out[2] = {x0, y1 - k * ry}, out[3] = {x0, y1 - ry};
        break;
    }
}

// The part of a cubic between parameters t0 and t1 (de Casteljau).
void subCubic(const Pt p[4], float t0, float t1, Pt out[4]) {
    // Left part up to t1.
    Pt a = mix(p[0], p[1], t1), b = mix(p[1], p[2], t1), c = mix(p[2], p[3], t1);
    Pt d = mix(a, b, t1), e = mix(b, c, t1), f = mix(d, e, t1);
    // Saved before a to f are reused for the second split.
    const Pt left[4] = {p[0], a, d, f};
    // t0 refers to the whole curve but is now applied to the left part, so it is rescaled: 0.25 of
    // a part that ends at 0.5 is 0.5. With t1 = 0 the part has shrunk to its start point and u can
    // be 0.
    const float u = t1 > 0 ? t0 / t1 : 0;
    // Right part of that from u.
    a = mix(left[0], left[1], u), b = mix(left[1], left[2], u), c = mix(left[2], left[3], u);
    d = mix(a, b, u), e = mix(b, c, u), f = mix(d, e, u);
    out[0] = f, out[1] = e, out[2] = c, out[3] = left[3];
}

// Adds one side's edge to the path: the end of the curve at its first corner, a straight line,
// then the beginning of the curve at its second corner. The splits say where each corner is
// divided between its two sides.
void pathSide(DrawList& list, const BorderRing& ring, const float splits[4], int side, bool reverse, bool start) {
    const int c0 = side, c1 = (side + 1) & 3;
    Pt first[4], second[4], curve[4];
    cornerCurve(ring, c0, curve);
    subCubic(curve, splits[c0], 1, first);
    cornerCurve(ring, c1, curve);
    subCubic(curve, 0, splits[c1], second);
    // Going backwards swaps the two curves and reverses the points within each, so the same
    // drawing code below serves both directions.
    if (reverse) {
        const Pt a[4] = {second[3], second[2], second[1], second[0]};
        const Pt b[4] = {first[3], first[2], first[1], first[0]};
        std::copy(a, a + 4, first);
        std::copy(b, b + 4, second);
    }
    // Without start the edge is joined by a line to the current point; in fillSide this forms the
    // slanted cut across the corner.
    if (start)
        list.moveTo(first[0].x, first[0].y);
    else
        list.lineTo(first[0].x, first[0].y);
    list.cubicTo(first[1].x, first[1].y, first[2].x, first[2].y, first[3].x, first[3].y);
    list.lineTo(second[0].x, second[0].y);
    list.cubicTo(second[1].x, second[1].y, second[2].x, second[2].y, second[3].x, second[3].y);
}

bool roundCorner(const BorderRing& r, int c) {
    return r.rx[c] > 0 && r.ry[c] > 0;
}

// Fills the band between two rings for one side: along the outer ring, across the far corner, back
// along the inner ring, then closed. Neighbouring sides meet without a gap because both rings are
// divided at the same splits.
void fillSide(DrawList& list, const BorderRing& outer, const BorderRing& inner, const float splits[4], int side,
              qk::Color color) {
    if (color.a() == 0) return;
    list.beginPath();
    pathSide(list, outer, splits, side, false, true);
    pathSide(list, inner, splits, side, true, false);
    list.closePath();
    const int c0 = side, c1 = (side + 1) & 3;
    // Only a side with square corners is a plain convex four-sided shape; a rounded inner edge
    // bends into it.
    const bool curved = roundCorner(outer, c0) || roundCorner(outer, c1) || roundCorner(inner, c0) ||
                        roundCorner(inner, c1);
    list.fillPath(color, curved ? kFillConcave : kFillConvex);
}

// Copies the widths before clamping them, because opposite sides that don't fit into the box would
// make the inner ring negative in size. Handles every style, so a solid side next to a grooved one
// still gets a slanted joint.
void paintBands(DrawList& list, const CSSBoxGeometry& g, const Sides& sd) {
    float wd[4] = {sd.width[0], sd.width[1], sd.width[2], sd.width[3]};
    clampBevelWidths(g.w, g.h, wd[kTop], wd[kRight], wd[kBottom], wd[kLeft]);
    // Gives each corner's curve to its two sides in proportion to their widths. With left 6 and
    // top 2 the left side takes the first 0.75 of the top-left curve and the top side the rest.
    // Two sides without width split it in half, which avoids dividing by zero.
    auto split = [](float a, float b) { return a + b > 0 ? a / (a + b) : 0.5f; };
    const float splits[4] = {split(wd[kLeft], wd[kTop]), split(wd[kTop], wd[kRight]), split(wd[kRight], wd[kBottom]),
                             split(wd[kBottom], wd[kLeft])};
    const BorderRing outer = ringAt(g, wd, 0), inner = ringAt(g, wd, 1);
    for (int side = 0; side < 4; ++side) {
        if (wd[side] <= 0) continue;
        const qk::Color c = filterColor(*g.style, sd.color[side]);
        // Taken from the filtered colour, so light and dark parts have gone through the same
        // filter.
        const qk::Color dark = darkenBorderColor(c);
        const bool topLeft = side == kTop || side == kLeft;
        switch (sd.style[side]) {
        case kKwDouble:
            if (wd[side] >= 3) {
                fillSide(list, outer, ringAt(g, wd, 1.0f / 3), splits, side, c);
                fillSide(list, ringAt(g, wd, 2.0f / 3), inner, splits, side, c);
            } else {
                fillSide(list, outer, inner, splits, side, c);
            }
            break;
        case kKwDotted:
        case kKwDashed:
            list.beginPath();
            // An open path along the middle of the band, stroked and not filled, since dashes need
            // a line to follow.
            pathSide(list, ringAt(g, wd, 0.5f), splits, side, false, true);
            strokeBorderLine(list, sd.style[side], c, wd[side]);
            break;
        case kKwGroove:
        case kKwRidge: {
            // Ridge has the plain colour outside on the top and left, and inside on the bottom and
            // right; groove is the reverse. For a groove's top side the comparison is false ==
            // true, so its outer half is dark.
            const bool outerPlain = (sd.style[side] == kKwRidge) == topLeft;
            const BorderRing half = ringAt(g, wd, 0.5f);
            fillSide(list, outer, half, splits, side, outerPlain ? c : dark);
            fillSide(list, half, inner, splits, side, outerPlain ? dark : c);
            break;
        }
        case kKwInset:
            fillSide(list, outer, inner, splits, side, topLeft ? dark : c);
            break;
        case kKwOutset:
            fillSide(list, outer, inner, splits, side, topLeft ? c : dark);
            break;
        default:
            fillSide(list, outer, inner, splits, side, c);
            break;
        }
    }
}

// --- Rounded sides of different widths or colours ------------------------

void paintArcs(DrawList& list, const CSSBoxGeometry& g, const Sides& sd) {
    // All sides share one centre line, inset by half the largest width. Widths of 2, 8, 2 and 8
    // give z = 8 and an inset of 4, and an outer radius of 10 becomes 6.
    const float z = std::max(std::max(sd.width[0], sd.width[1]), std::max(sd.width[2], sd.width[3]));
    const float l = g.x0 + z / 2, t = g.y0 + z / 2, cw = g.w - z, ch = g.h - z;
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = std::max(g.outer.r[i] - z / 2, 0.0f);
    // Has to follow the inset, as the radii must fit the smaller box of the centre line.
    clampCornerRadii(cw, ch, r[0], r[1], r[2], r[3]);
    const Pt corner[4] = {{l, t}, {l + cw, t}, {l + cw, t + ch}, {l, t + ch}};
    auto dir = [&](int from, int to) {
        const float dx = corner[to].x - corner[from].x, dy = corner[to].y - corner[from].y;
        const float len = std::sqrt(dx * dx + dy * dy);
        // A side without length gets a zero direction in place of a division by zero.
        return len > 0 ? Pt{dx / len, dy / len} : Pt{0, 0};
    };
    for (int side = 0; side < 4; ++side) {
        if (sd.width[side] <= 0) continue;
        const bool horizontal = side == kTop || side == kBottom;
        // Skips a side whose centre line has no length left because the box is no wider or higher
        // than z.
        if ((horizontal ? cw : ch) <= 0) continue;
        const int c0 = side, c1 = (side + 1) & 3, prev = (side + 3) & 3, next = (side + 2) & 3;
        const Pt d = dir(c0, c1), dp = dir(prev, c0), dn = dir(c1, next);
        list.beginPath();
        // Starts one radius before the corner on the previous side, so that the arc ends on this
        // side. The far corner is handled the same way, so each side draws both of its corner arcs
        // in full.
        if (r[c0] > 0) {
            list.moveTo(corner[c0].x - dp.x * r[c0], corner[c0].y - dp.y * r[c0]);
            list.arcTo(corner[c0].x, corner[c0].y, corner[c0].x + d.x * r[c0], corner[c0].y + d.y * r[c0], r[c0]);
        } else {
            list.moveTo(corner[c0].x, corner[c0].y);
        }
        list.lineTo(corner[c1].x - d.x * r[c1], corner[c1].y - d.y * r[c1]);
        if (r[c1] > 0)
            list.arcTo(corner[c1].x, corner[c1].y, corner[c1].x + dn.x * r[c1], corner[c1].y + dn.y * r[c1], r[c1]);
        strokeBorderLine(list, sd.style[side], filterColor(*g.style, sd.color[side]), z);
    }
}

// --- Border images ----------------------------------------------------------

bool s_tileWarning = false;

struct Span {
    float start, length;
};

// Draws a run of tiles along one edge; place(pos, len, srcFrom, srcLen)
// draws one piece with the matching part of the source span.
template <typename Place>
void tileEdge(float start, float n, float t, float q, uint8_t mode, Place place) {
    // An edge, tile or source span with no usable length draws nothing; this also protects the
    // divisions by t and q's scaling below.
    if (n <= 0 || t <= 0.5f || q <= 0) return;
    // Limits one edge to about 512 tiles by making the tile longer, so the edge is still covered
    // to its end.
    if (n > 512 * t) {
        t = n / 512;
        warnOnce(s_tileWarning, "CSS: a tiled border-image needs more tiles per edge than the budget allows; the "
                                "tile was grown to fit. Use a larger border-image-width or a larger slice.");
    }
    // Whole tiles with equal gaps between them. An edge of 100 with tiles of 30 holds 3, leaving a
    // gap of 5, so they start at 0, 35 and 70. An edge shorter than one tile stays empty, and a
    // single tile has no gap to work out.
    if (mode == kKwSpace) {
        const int k = int(n / t);
        if (k == 0) return;
        const float gap = k > 1 ? (n - k * t) / float(k - 1) : 0.0f;
        for (int i = 0; i < k; ++i)
            place(start + i * (t + gap), t, 0.0f, q);
        return;
    }
    // Changes the tile length until a whole number fits: 100 / 30 rounds to 3 tiles of 33.3. There
    // is at least one, however short the edge.
    if (mode == kKwRound) {
        const int k = std::max(int(n / t + 0.5f), 1);
        for (int i = 0; i < k; ++i)
            place(start + i * (n / k), n / k, 0.0f, q);
        return;
    }
    // Centres the run and cuts both ends equally. An edge of 100 with tiles of 30 takes 4 tiles
    // starting at -10, so the first and last are drawn 20 long.
    const int count = int(std::ceil(n / t));
    const float first = start + (n - count * t) / 2;
    for (int i = 0; i < count; ++i) {
        const float a = std::max(first + i * t, start), b = std::min(first + (i + 1) * t, start + n);
        if (b - a <= 0.01f) continue;
        // Skips the same share of the source as was cut from the tile; in the example above the
        // first piece starts a third of the way into the source span.
        const float from = (a - (first + i * t)) / t * q;
        place(a, b - a, from, (b - a) / t * q);
    }
}

void stretchPart(DrawList& list, ImageHandle image, float x, float y, float w, float h, float sx, float sy, float sw,
                 float sh) {
    // Drops empty pieces here, so the callers can pass slices and widths of zero unchecked.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    const float part[8] = {x, y, w, h, sx, sy, sw, sh};
    list.atlasImageStretchPart(image, part, qk::Color(0xFFFFFFFFu), 0);
}

// Cuts the image into nine parts by its slices and fits them to the border widths. Stretch mode
// hands all nine to one draw list call; the other modes draw the corners, edges and centre one by
// one.
void paintBorderImage(DrawList& list, const CSSBoxGeometry& g, const BorderImageSpec& bi,
                      const BitmapFragment& fragment) {
    const ComputedStyle& s = *g.style;
    const float W = float(fragment.size.x), H = float(fragment.size.y);
    float ax = g.x0, ay = g.y0, aw = g.w, ah = g.h;
    // The outset enlarges the area the image is laid over, and percentage widths further down
    // refer to this larger area.
    if (bi.outset[0] != 0 || bi.outset[1] != 0 || bi.outset[2] != 0 || bi.outset[3] != 0) {
        ax -= bi.outset[3] * g.scale;
        ay -= bi.outset[0] * g.scale;
        aw += (bi.outset[1] + bi.outset[3]) * g.scale;
        ah += (bi.outset[0] + bi.outset[2]) * g.scale;
    }
    // Slices in image pixels: top, right, bottom, left.
    float sl[4];
    for (int i = 0; i < 4; ++i) {
        const bool vertical = i == kTop || i == kBottom;
        // Each side has one bit that marks its slice as a percentage, of the image height for top
        // and bottom and of the width for left and right. 25 on an image 40 high gives 10 pixels.
        const float v = (bi.slicePercentMask >> i) & 1 ? bi.slice[i] * (vertical ? H : W) * 0.01f : bi.slice[i];
        sl[i] = std::max(std::round(v), 0.0f);
    }
    // Keeps opposite slices from overlapping; top and right win. In an image 30 high, slices of 20
    // and 20 become 20 and 10. Top and right have to be limited first, since the other two are
    // fitted into what they leave.
    sl[kTop] = std::min(sl[kTop], H);
    sl[kRight] = std::min(sl[kRight], W);
    sl[kBottom] = std::min(sl[kBottom], H - sl[kTop]);
    sl[kLeft] = std::min(sl[kLeft], W - sl[kRight]);
    const float borderWidths[4] = {s.borderTopWidth, s.borderRightWidth, s.borderBottomWidth, s.borderLeftWidth};
    float wd[4];
    for (int i = 0; i < 4; ++i) {
        if (!bi.hasWidth) {
            wd[i] = borderWidths[i] * g.scale;
            continue;
        }
        // Two bits per side give the unit of the width: 0 is a scaled length, 1 a multiple of the
        // border width, and anything else a percentage of the image area.
        const uint8_t unit = (bi.widthKinds >> (2 * i)) & 3;
        const bool vertical = i == kTop || i == kBottom;
        wd[i] = unit == 0 ? bi.width[i] * g.scale
                : unit == 1 ? bi.width[i] * borderWidths[i] * g.scale
                            : bi.width[i] * (vertical ? ah : aw) * 0.01f;
    }
    clampBorderImageWidths(aw, ah, wd[kTop], wd[kRight], wd[kBottom], wd[kLeft]);
    // Whole pixels can make fitted widths too large again: 2.5 and 2.5 in a height of 5 both round
    // to 3. The clamps that follow cut the bottom back to 2.
    for (float& v : wd)
        v = std::round(v);
    const float rh = std::round(ah), rw = std::round(aw);
    wd[kTop] = std::clamp(wd[kTop], 0.0f, rh);
    wd[kBottom] = std::min(rh - wd[kTop], std::max(wd[kBottom], 0.0f));
    wd[kRight] = std::clamp(wd[kRight], 0.0f, rw);
    wd[kLeft] = std::min(rw - wd[kRight], std::max(wd[kLeft], 0.0f));
    const ImageHandle image = fragment.image;
    const qk::Color white(0xFFFFFFFFu);
    // Saturates first, because converting a float outside the uint16_t range is undefined.
    auto u16 = [](float v) { return uint16_t(std::clamp(v, 0.0f, 65535.0f)); };
    if (bi.repeat == kKwStretch) {
        // If the border widths equal the slices, the corners keep their pixel size and one set of
        // insets describes both image and box.
        bool same = !bi.hasWidth;
        for (int i = 0; i < 4 && same; ++i)
            same = wd[i] == sl[i];
        if (same) {
            // The draw list takes insets as left, top, right, bottom, unlike the side order used
            // elsewhere here.
            const uint16_t insets[4] = {u16(sl[kLeft]), u16(sl[kTop]), u16(sl[kRight]), u16(sl[kBottom])};
            if (bi.fill)
                list.atlasImageBox(image, ax, ay, aw, ah, insets, white, 0);
            else
                list.atlasImageBoxBorder(image, ax, ay, aw, ah, insets, white, 0);
        } else {
            const uint16_t insets[8] = {u16(sl[kLeft]), u16(sl[kTop]), u16(sl[kRight]), u16(sl[kBottom]),
                                        u16(wd[kLeft]), u16(wd[kTop]), u16(wd[kRight]), u16(wd[kBottom])};
            list.atlasImageBoxEx(image, ax, ay, aw, ah, insets, white, !bi.fill, 0);
        }
        return;
    }
    // What the middle parts have left after the corners: mw and mh on screen, sw and sh in image
    // pixels. A zero here turns off the edges or the centre below.
    const float mw = std::max(aw - wd[kLeft] - wd[kRight], 0.0f), sw = std::max(W - sl[kLeft] - sl[kRight], 0.0f);
    const float mh = std::max(ah - wd[kTop] - wd[kBottom], 0.0f), sh = std::max(H - sl[kTop] - sl[kBottom], 0.0f);
    const float right = ax + aw - wd[kRight], bottom = ay + ah - wd[kBottom];
    stretchPart(list, image, ax, ay, wd[kLeft], wd[kTop], 0, 0, sl[kLeft], sl[kTop]);
    stretchPart(list, image, right, ay, wd[kRight], wd[kTop], W - sl[kRight], 0, sl[kRight], sl[kTop]);
    stretchPart(list, image, right, bottom, wd[kRight], wd[kBottom], W - sl[kRight], H - sl[kBottom], sl[kRight],
                sl[kBottom]);
    stretchPart(list, image, ax, bottom, wd[kLeft], wd[kBottom], 0, H - sl[kBottom], sl[kLeft], sl[kBottom]);
    const uint8_t mode = bi.repeat;
    if (mw > 0 && sw > 0) {
        // The tile length keeps the proportions of the slice as it is scaled to the edge's
        // thickness. A slice 5 high and 20 wide on an edge of 10 gives tiles 40 long. The divisor
        // is at least 1, so a slice of zero can't divide by zero.
        if (wd[kTop] >= 1)
            tileEdge(ax + wd[kLeft], mw, wd[kTop] * sw / std::max(sl[kTop], 1.0f), sw, mode,
                     [&](float p, float len, float from, float q) {
                         stretchPart(list, image, p, ay, len, wd[kTop], sl[kLeft] + from, 0, q, sl[kTop]);
                     });
        if (wd[kBottom] >= 1)
            tileEdge(ax + wd[kLeft], mw, wd[kBottom] * sw / std::max(sl[kBottom], 1.0f), sw, mode,
                     [&](float p, float len, float from, float q) {
                         stretchPart(list, image, p, bottom, len, wd[kBottom], sl[kLeft] + from, H - sl[kBottom], q,
                                     sl[kBottom]);
                     });
    }
    if (mh > 0 && sh > 0) {
        // As for top and bottom with the axes swapped: the run goes down the side, and the
        // position and length apply to y.
        if (wd[kLeft] >= 1)
            tileEdge(ay + wd[kTop], mh, wd[kLeft] * sh / std::max(sl[kLeft], 1.0f), sh, mode,
                     [&](float p, float len, float from, float q) {
                         stretchPart(list, image, ax, p, wd[kLeft], len, 0, sl[kTop] + from, sl[kLeft], q);
                     });
        if (wd[kRight] >= 1)
            tileEdge(ay + wd[kTop], mh, wd[kRight] * sh / std::max(sl[kRight], 1.0f), sh, mode,
                     [&](float p, float len, float from, float q) {
                         stretchPart(list, image, right, p, wd[kRight], len, W - sl[kRight], sl[kTop] + from,
                                     sl[kRight], q);
                     });
    }
    // The centre is a single stretched piece in the tiled modes too.
    if (bi.fill && mw > 0 && mh > 0 && sw > 0 && sh > 0)
        stretchPart(list, image, ax + wd[kLeft], ay + wd[kTop], mw, mh, sl[kLeft], sl[kTop], sw, sh);
}

// Order matters: the 3-D check comes first because paintBands is the one painter that shades
// sides. In the remaining cases, sides that differ only in being hidden aren't uniform, since
// their width was set to 0.
void paintBorders(DrawList& list, const CSSBoxGeometry& g) {
    const Sides sd = readSides(g);
    bool anyVisible = false, any3D = false;
    for (int i = 0; i < 4; ++i) {
        anyVisible |= sd.width[i] > 0 && sd.color[i].a() != 0;
        any3D |= is3D(sd.style[i]);
    }
    if (!anyVisible) return;
    if (any3D) {
        paintBands(list, g, sd);
        return;
    }
    bool uniform = sd.width[0] > 0;
    for (int i = 1; i < 4 && uniform; ++i)
        uniform = sd.style[i] == sd.style[0] && sd.width[i] == sd.width[0] && sd.color[i] == sd.color[0];
    if (uniform)
        paintUniform(list, g, sd);
    else if (!g.styleRadius)
        paintStraight(list, g, sd);
    else
        paintArcs(list, g, sd);
}

} // namespace

// Lowers the brightest channel by 0.33 of full scale and multiplies the others by the same factor,
// which keeps the hue. A channel of 200 as the brightest becomes 116. Colours whose brightest
// channel is at or below that step turn black, and the alpha is kept.
qk::Color darkenBorderColor(qk::Color color) {
    const float m = float(std::max({color.r(), color.g(), color.b()})) / 255.0f;
    // Black can't get darker, and the division below would be by zero.
    if (m <= 0) return color;
    const float k = std::max((m - 0.33f) / m, 0.0f);
    auto shade = [k](uint8_t c) { return uint8_t(float(c) * k + 0.5f); };
    return qk::Color(shade(color.r()), shade(color.g()), shade(color.b()), color.a());
}

// Fits each pair of opposite sides by itself: a width of 10 with left 8 and right 12 gives 4 and 6
// and leaves top and bottom alone. A negative span reduces the pair to zero.
void clampBevelWidths(float w, float h, float& top, float& right, float& bottom, float& left) {
    top = std::max(top, 0.0f), right = std::max(right, 0.0f);
    bottom = std::max(bottom, 0.0f), left = std::max(left, 0.0f);
    auto fit = [](float span, float& a, float& b) {
        const float sum = a + b;
        if (span >= sum) return;
        const float f = sum > 0 ? std::max(span / sum, 0.0f) : 0.0f;
        a *= f;
        b *= f;
    };
    fit(w, right, left);
    fit(h, top, bottom);
}

// Unlike clampBevelWidths, one factor shrinks all four sides, so their proportions survive. A
// height of 10 with top and bottom at 10 halves left and right too, even if they would fit.
void clampBorderImageWidths(float w, float h, float& top, float& right, float& bottom, float& left) {
    top = std::max(top, 0.0f), right = std::max(right, 0.0f);
    bottom = std::max(bottom, 0.0f), left = std::max(left, 0.0f);
    float f = 1;
    if (top + bottom > 0 && h < top + bottom) f = std::min(f, h / (top + bottom));
    if (right + left > 0 && w < right + left) f = std::min(f, w / (right + left));
    if (f >= 1) return;
    f = std::max(f, 0.0f);
    top *= f, right *= f, bottom *= f, left *= f;
}

// Expects lengths already scaled. The path lies e outside the box, so a width of 4 at offset 2
// gives e = 4 and paints from 2 to 6 beyond the edge. A null list, a width of zero or less, or a
// transparent colour draws nothing.
void strokeOutline(DrawList* list, float x, float y, float w, float h, float width, float offset, qk::Color color,
                   uint8_t style, float topLeft, float topRight, float bottomRight, float bottomLeft) {
    if (!list || width <= 0 || color.a() == 0) return;
    const bool rounded = topLeft > 0 || topRight > 0 || bottomRight > 0 || bottomLeft > 0;
    auto path = [&](float e) {
        list->beginPath();
        if (rounded)
            list->roundedRectVarying(x - e, y - e, w + 2 * e, h + 2 * e, topLeft + e, topRight + e, bottomRight + e,
                                     bottomLeft + e);
        else
            list->rect(x - e, y - e, w + 2 * e, h + 2 * e);
    };
    // The same thirds as in paintUniform, measured outwards from the offset.
    if (style == kKwDouble && width >= 3) {
        for (float e : {offset + width / 6, offset + 5 * width / 6}) {
            path(e);
            list->strokePath(color, width / 3, kStrokeButt);
        }
        return;
    }
    path(offset + width / 2);
    strokeBorderLine(*list, style, color, width);
}

void paintBorderStep(DrawList& list, const CSSBoxGeometry& g, BitmapFragmentManager* manager) {
    const ComputedStyle& s = *g.style;
    if (manager && hasBorderImage(s)) {
        // Without a manager, or while no fragment is available, the ordinary border is painted, so
        // the box isn't left bare.
        if (const BitmapFragment* fragment = manager->getFragmentOrLoad(s.borderImage->image)) {
            paintBorderImage(list, g, *s.borderImage, *fragment);
            return;
        }
    }
    paintBorders(list, g);
}

void paintOutlineStep(DrawList& list, const CSSBoxGeometry& g) {
    const ComputedStyle& s = *g.style;
    if (hiddenStyle(s.outlineStyle) || s.outlineWidth <= 0 || s.outlineColor.a() == 0) return;
    // Without a style radius the corners are passed as zero, which makes strokeOutline use a plain
    // rectangle.
    const CornerRadii r = g.styleRadius ? g.outer : CornerRadii{};
    strokeOutline(&list, g.x0, g.y0, g.w, g.h, s.outlineWidth * g.scale, s.outlineOffset * g.scale,
                  filterColor(s, s.outlineColor), uint8_t(s.outlineStyle), r.r[0], r.r[1], r.r[2], r.r[3]);
}

} // namespace zr::css
