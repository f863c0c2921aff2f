/*
 * Turns a box's background images into draw list commands after working out tile size, position
 * and visible area. placeLayer resolves the computed style into a LayerPlacement, and
 * paintOneImage then picks a stretch, a single crop, a pattern fill or a cell-by-cell loop from
 * the repeat keyword and from whether the image has its own texture. lookupBlendedBackground has
 * to run before paintImageLayersStep, which takes its result: a composite there stands in for both
 * the extra layers and the main image. The resolve functions and cropStretchToClip are plain
 * arithmetic on their arguments and share no state.
 */
#include "zr/styling/css_paint/css_background_images.h"

#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_background_blend.h"
#include "zr/styling/css_paint/css_box_geometry.h"
#include "zr/styling/css_paint/css_box_painter.h"

#include <algorithm>
#include <cmath>

namespace zr::css {

namespace {

constexpr FillFlags kFillConvex = 4;
// Counted per paintAtlasTiles call, because each visible cell there becomes a draw command of its
// own.
constexpr int kTileBudget = 4096;

bool s_tileBudgetWarning = false;

bool repeatsX(uint32_t k) {
    return k == kKwRepeat || k == kKwRepeatX;
}
bool repeatsY(uint32_t k) {
    return k == kKwRepeat || k == kKwRepeatY;
}
// None counts as a stretch here: the image fills the origin box, so its tile size and offset play
// no part in where it lands.
bool stretches(uint32_t k) {
    return k == kKwNone || k == kKwStretch;
}

// Boxes that don't overlap give a width or height of zero, not a negative one, so callers test the
// result with <= 0.
qk::RectT<float> intersect(const qk::RectT<float>& a, const qk::RectT<float>& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

qk::RectT<float> rectOf(const RadiusBox& b) {
    return {b.x, b.y, b.w, b.h};
}

// src is in pixels of the image itself, counted from its own top-left corner, also when the image
// sits in an atlas.
void stretchPart(DrawList& list, ImageHandle image, const qk::RectT<float>& dst, const qk::RectT<float>& src,
                 qk::Color tint) {
    const float part[8] = {dst.x, dst.y, dst.w, dst.h, src.x, src.y, src.w, src.h};
    list.atlasImageStretchPart(image, part, tint, 0);
}

// Everything one image needs: its tile, position and the boxes.
struct LayerPlacement {
    ImageHandle image;
    float srcW, srcH;
    // Size of one tile on screen, in the units of the boxes, whereas srcW and srcH are image
    // pixels.
    float tileW, tileH;
    // Offset of the first tile from the corner of the origin box, not a screen position; the
    // painters add g.origin themselves.
    float dx, dy;
    qk::Color tint;
};

// Returns false without writing to out when the image has no usable size. Callers pass an
// uninitialised placement, so they must not read it after a false result.
bool placeLayer(const CSSBoxGeometry& g, const BitmapFragment& f, qk::Color tint, LayerPlacement& out) {
    const ComputedStyle& s = *g.style;
    const qk::Vec2T<float> tile = resolveBackgroundSize(
        CSSKeyword(s.backgroundSizeMode), s.backgroundSizeX, s.backgroundSizeY, s.backgroundSizeXPercent != 0,
        s.backgroundSizeYPercent != 0, {float(f.size.x), float(f.size.y)}, g.origin.w, g.origin.h, g.scale);
    // Written as a negated test so that a NaN size is rejected as well.
    if (!(tile.x > 0 && tile.y > 0)) return false;
    out.image = f.image;
    out.srcW = float(f.size.x), out.srcH = float(f.size.y);
    out.tileW = tile.x, out.tileH = tile.y;
    out.dx = resolveBackgroundPositionOffset(s.backgroundPositionX, s.backgroundPositionXPercent != 0, g.origin.w,
                                             tile.x, g.scale);
    out.dy = resolveBackgroundPositionOffset(s.backgroundPositionY, s.backgroundPositionYPercent != 0, g.origin.h,
                                             tile.y, g.scale);
    // A stretched image covers the origin box from its corner, so a position from the style would
    // only shift the pattern that paintRoundedPattern creates.
    if (stretches(s.backgroundRepeat)) out.dx = out.dy = 0;
    out.tint = tint;
    return true;
}

// Draws a repeating image that shares an atlas texture, one cell at a time, since a pattern fill
// would need a texture of its own. The maths stays in origin box coordinates until g.origin is
// added at the draw call.
void paintAtlasTiles(DrawList& list, const CSSBoxGeometry& g, const LayerPlacement& p, bool repeatX, bool repeatY) {
    const float ow = g.origin.w, oh = g.origin.h;
    if (!(p.tileW > 0 && p.tileH > 0 && ow > 0 && oh > 0)) return;
    const float cx = g.clip.x - g.origin.x, cy = g.clip.y - g.origin.y;
    float tx, vx0, vx1, ty, vy0, vy1;
    resolveAtlasTileSpan(p.dx, p.tileW, ow, repeatX, cx, cx + g.clip.w, tx, vx0, vx1);
    resolveAtlasTileSpan(p.dy, p.tileH, oh, repeatY, cy, cy + g.clip.h, ty, vy0, vy1);
    if (vx1 <= vx0 || vy1 <= vy0) return;
    // Counts from the start of the first tile, which may lie before the visible part. With tx =
    // -10, vx1 = 100 and tiles 20 wide, 110 / 20 rounds up to 6 columns.
    int cols = std::max(int(std::ceil((vx1 - tx) / p.tileW)), 1);
    int rows = std::max(int(std::ceil((vy1 - ty) / p.tileH)), 1);
    // The product is taken in 64 bits because two large counts could overflow an int. Columns are
    // kept first and rows pay for the excess: 100 x 100 cells become 100 columns and 4096 / 100 =
    // 40 rows.
    if (int64_t(cols) * rows > kTileBudget) {
        cols = std::min(cols, kTileBudget);
        rows = std::min(rows, std::max(kTileBudget / cols, 1));
        warnOnce(s_tileBudgetWarning,
                 "CSS: a repeating background-image is atlas-packed and needs more tiles than the per-frame budget, "
                 "so it is painted only in part. It could not be promoted to a standalone texture - check that its "
                 "url() resolves.");
    }
    for (int r = 0; r < rows; ++r) {
        const float cellY = ty + float(r) * p.tileH;
        // Cells on the border are trimmed to the visible span, because no clip is set on the draw
        // list here.
        const float y1 = std::max(cellY, vy0), y2 = std::min(cellY + p.tileH, vy1);
        if (y2 <= y1) continue;
        for (int c = 0; c < cols; ++c) {
            const float cellX = tx + float(c) * p.tileW;
            const float x1 = std::max(cellX, vx0), x2 = std::min(cellX + p.tileW, vx1);
            if (x2 <= x1) continue;
            // The source shrinks in step with the trimmed cell. A 20 wide tile of a 40 pixel image
            // that starts at -10 and is cut at 0 draws 10 units, taken from source pixel 20
            // onwards and 20 pixels wide.
            stretchPart(list, p.image, {g.origin.x + x1, g.origin.y + y1, x2 - x1, y2 - y1},
                        {(x1 - cellX) * p.srcW / p.tileW, (y1 - cellY) * p.srcH / p.tileH,
                         (x2 - x1) * p.srcW / p.tileW, (y2 - y1) * p.srcH / p.tileH},
                        p.tint);
        }
    }
}

void paintStretchClipped(DrawList& list, const LayerPlacement& p, const qk::RectT<float>& dst,
                         const qk::RectT<float>& clip) {
    qk::RectT<float> d, s;
    if (cropStretchToClip(dst, p.srcW, p.srcH, clip, d, s)) stretchPart(list, p.image, d, s, p.tint);
}

// Fills one rectangle with the image as a pattern. The pattern is not told about the repeat mode;
// the filled area limits it to a single tile on an axis that doesn't repeat.
void paintPatternArea(DrawList& list, const LayerPlacement& p, const CSSBoxGeometry& g, uint32_t repeat) {
    const bool rx = repeatsX(repeat), ry = repeatsY(repeat);
    const qk::RectT<float> area(rx ? g.origin.x : g.origin.x + p.dx, ry ? g.origin.y : g.origin.y + p.dy,
                                rx ? g.origin.w : p.tileW, ry ? g.origin.h : p.tileH);
    const qk::RectT<float> visible = intersect(area, rectOf(g.clip));
    if (visible.w <= 0 || visible.h <= 0) return;
    // Anchored at the positioned tile and not at the visible rectangle, so clipping doesn't shift
    // the tiles.
    const ImagePatternHandle pattern = list.createImagePattern(g.origin.x + p.dx, g.origin.y + p.dy, p.tileW, p.tileH,
                                                               0, textureOf(p.image));
    list.beginPath();
    list.rect(visible.x, visible.y, visible.w, visible.h);
    list.fillPath(pattern, p.tint, kFillConvex);
}

// The image as a pattern inside the rounded clip box (own textures only).
void paintRoundedPattern(DrawList& list, const LayerPlacement& p, const CSSBoxGeometry& g, uint32_t repeat) {
    float tileW = p.tileW, tileH = p.tileH;
    qk::RectT<float> area = rectOf(g.origin);
    if (repeat == kKwNoRepeat) {
        area = {g.origin.x + p.dx, g.origin.y + p.dy, p.tileW, p.tileH};
    } else if (repeat == kKwRepeatY) {
        area = {g.origin.x + p.dx, g.origin.y, p.tileW, g.origin.h};
    } else if (repeat == kKwRepeatX) {
        area = {g.origin.x, g.origin.y + p.dy, g.origin.w, p.tileH};
    } else if (repeat != kKwRepeat) {
        // What remains is a stretch: one tile the size of the origin box, with dx and dy already
        // zeroed by placeLayer.
        tileW = g.origin.w, tileH = g.origin.h;
    }
    const qk::RectT<float> v = intersect(area, rectOf(g.clip));
    if (v.w <= 0 || v.h <= 0) return;
    const float cornersX[4] = {v.x, v.x + v.w, v.x + v.w, v.x};
    const float cornersY[4] = {v.y, v.y, v.y + v.h, v.y + v.h};
    // Corners run top-left, top-right, bottom-right, bottom-left. A corner of the visible area
    // takes the radius of a box corner when the two lie within half a unit on both axes; otherwise
    // out stays unset and the caller goes on to the next box.
    auto cornerRadius = [&](const RadiusBox& b, int c, float& out) {
        const float bx[4] = {b.x, b.x + b.w, b.x + b.w, b.x};
        const float by[4] = {b.y, b.y, b.y + b.h, b.y + b.h};
        if (std::fabs(cornersX[c] - bx[c]) > 0.5f || std::fabs(cornersY[c] - by[c]) > 0.5f) return false;
        out = b.radii.r[c];
        return true;
    };
    // The clip box is asked first, then the origin box, and a corner that matches neither is
    // square. A small image that doesn't repeat, in the middle of the box, therefore gets four
    // square corners.
    float r[4];
    for (int c = 0; c < 4; ++c)
        if (!cornerRadius(g.clip, c, r[c]) && !cornerRadius(g.origin, c, r[c])) r[c] = 0;
    const ImagePatternHandle pattern =
        list.createImagePattern(g.origin.x + p.dx, g.origin.y + p.dy, tileW, tileH, 0, textureOf(p.image));
    list.beginPath();
    list.roundedRectVarying(v.x, v.y, v.w, v.h, r[0], r[1], r[2], r[3]);
    list.fillPath(pattern, p.tint, kFillConvex);
}

// The extra layers pass main as false because paintImageLayersStep has already pushed a rounded
// clip for them. The main image is painted after that clip is popped, so it rounds its own corners
// through the pattern.
void paintOneImage(DrawList& list, const CSSBoxGeometry& g, const BitmapFragment& f, qk::Color tint, bool main) {
    LayerPlacement p;
    if (!placeLayer(g, f, tint, p)) return;
    const uint32_t repeat = g.style->backgroundRepeat;
    const bool ownTexture = atlasRectOf(f.image) == 0xFFFF;
    if (main && ownTexture && g.styleRadius) {
        paintRoundedPattern(list, p, g, repeat);
        return;
    }
    const qk::RectT<float> clip = rectOf(g.clip);
    if (stretches(repeat)) {
        const qk::RectT<float> origin = rectOf(g.origin);
        if (origin.w <= 0 || origin.h <= 0) return;
        const qk::RectT<float> v = intersect(origin, clip);
        if (v.w <= 0 || v.h <= 0) return;
        // Nothing was cut off, so the whole image can go out without a source rectangle. The exact
        // comparison works because intersect returns the larger start unchanged; a rounding
        // difference in the size merely leads to the cropped path below.
        if (v.x == origin.x && v.y == origin.y && v.w == origin.w && v.h == origin.h) {
            list.atlasImageStretch(p.image, origin.x, origin.y, origin.w, origin.h, tint, 0);
            return;
        }
        // Image pixels per box unit. A 100 pixel image over a 200 wide box gives 0.5, so cutting
        // 50 units on the left skips 25 source pixels.
        const float kx = p.srcW / origin.w, ky = p.srcH / origin.h;
        stretchPart(list, p.image, v, {(v.x - origin.x) * kx, (v.y - origin.y) * ky, v.w * kx, v.h * ky}, tint);
        return;
    }
    if (repeat == kKwNoRepeat) {
        paintStretchClipped(list, p, {g.origin.x + p.dx, g.origin.y + p.dy, p.tileW, p.tileH}, clip);
        return;
    }
    if (ownTexture)
        paintPatternArea(list, p, g, repeat);
    else
        paintAtlasTiles(list, g, p, repeatsX(repeat), repeatsY(repeat));
}

// The icon colour tints the image only if the style sets it explicitly and it isn't fully
// transparent; otherwise the tint is white. The style's filter is applied in both cases.
qk::Color imageTint(const ComputedStyle& s) {
    const qk::Color tint = s.iconColorExplicit == 1 && s.iconColor.a() != 0 ? s.iconColor : qk::Color(0xFFFFFFFFu);
    return filterColor(s, tint);
}

} // namespace

// A negative size means automatic. For a 100 x 50 image in a 200 x 200 box the ratios are 2 and 4,
// so cover gives 400 x 200 and contain 200 x 100. The result is in scaled units, but two automatic
// sizes return the natural size without applying scale.
qk::Vec2T<float> resolveBackgroundSize(CSSKeyword mode, float sizeX, float sizeY, bool percentX, bool percentY,
                                       qk::Vec2T<float> natural, float boxW, float boxH, float scale) {
    const float W = natural.x, H = natural.y;
    // Rejects images under one pixel and NaN before the divisions below; placeLayer takes the zero
    // size as nothing to draw.
    if (!(W >= 1 && H >= 1)) return {0, 0};
    if (mode == kKwCover || mode == kKwContain) {
        const float k = mode == kKwCover ? std::max(boxW / W, boxH / H) : std::min(boxW / W, boxH / H);
        return {W * k, H * k};
    }
    const bool hasX = sizeX >= 0, hasY = sizeY >= 0;
    if (!hasX && !hasY) return {W, H};
    const float x = sizeX * (percentX ? boxW * 0.01f : scale);
    const float y = sizeY * (percentY ? boxH * 0.01f : scale);
    // The automatic axis follows the image's aspect ratio: a width of 150 for a 100 x 50 image
    // gives a height of 75.
    if (hasX && !hasY) return {x, x * H / W};
    if (hasY && !hasX) return {y * W / H, y};
    return {x, y};
}

// A percentage applies to the free space, not to the box: 50 with a box of 200 and a tile of 80
// gives 60, which centres it. A tile larger than the box turns the offset negative.
float resolveBackgroundPositionOffset(float value, bool percent, float boxSpan, float tileSpan, float scale) {
    return percent ? (boxSpan - tileSpan) * value * 0.01f : value * scale;
}

// A repeating axis covers the whole box whatever the offset, so the offset counts only for a
// single tile.
void resolveTileAxis(float origin, float offset, float boxSpan, float tileSpan, bool repeat, float& start,
                     float& span) {
    start = origin + (repeat ? 0 : offset);
    span = repeat ? boxSpan : tileSpan;
}

void resolveAtlasTileSpan(float firstTile, float tile, float boxSpan, bool repeat, float clipStart, float clipEnd,
                          float& tileStart, float& visibleStart, float& visibleEnd) {
    float t = firstTile;
    float rangeStart = firstTile;
    if (repeat) {
        // Moves the first tile back to the last start at or before the box edge. An offset of 30
        // with tiles of 20 leaves 10, and one more tile back gives -10, so the gap from 0 to 10 is
        // covered.
        t = std::fmod(firstTile, tile);
        if (t > 0) t -= tile;
        rangeStart = 0;
    }
    visibleStart = std::max(rangeStart, clipStart);
    // Has to be read before t moves below, since a single tile ends at its original start plus its
    // length.
    visibleEnd = std::min(repeat ? boxSpan : t + tile, clipEnd);
    // Skips whole tiles that end before the visible part, which keeps them out of the tile budget.
    // From -10 with tiles of 20 and a visible start of 45, two tiles are skipped and t becomes 30.
    if (t < visibleStart) t += std::floor((visibleStart - t) / tile) * tile;
    tileStart = t;
}

// The outputs are written only when the result is true.
bool cropStretchToClip(const qk::RectT<float>& dst, float srcW, float srcH, const qk::RectT<float>& clip,
                       qk::RectT<float>& outDst, qk::RectT<float>& outSrc) {
    if (!(dst.w > 0 && dst.h > 0)) return false;
    const qk::RectT<float> v = intersect(dst, clip);
    if (v.w <= 0 || v.h <= 0) return false;
    outDst = v;
    outSrc = {(v.x - dst.x) * srcW / dst.w, (v.y - dst.y) * srcH / dst.h, v.w * srcW / dst.w, v.h * srcH / dst.h};
    return true;
}

// Answers from flags alone: 0 for nothing to draw, 1 for an origin box inside a different clip
// box, 3 for a full cover, and 2 for a single tile or a strip. lookupBlendedBackground uses the
// same codes but measures the last case, so it can turn out as 0 or 3 there.
uint8_t resolveBlendFillMode(bool hasComposite, CSSKeyword repeat, bool sizeValid, bool originOutsideClip,
                             bool originDiffersFromClip) {
    if (!hasComposite || !sizeValid) return 0;
    if (repeat == kKwNone || repeat == kKwStretch || repeat == kKwRepeat)
        return originDiffersFromClip && !originOutsideClip ? 1 : 3;
    return 2;
}

BlendedBackground lookupBlendedBackground(DrawList& list, const CSSBoxGeometry& g, BitmapFragmentManager& manager) {
    BlendedBackground out;
    out.composite = getOrBuildBlendedBackground(g.style, manager, &list);
    if (!out.composite) return out;
    const ComputedStyle& s = *g.style;
    LayerPlacement p;
    // The white tint is a filler, as only the size and position are used here. On failure the
    // composite is still returned, with the coverage left at its initial value.
    if (!placeLayer(g, *out.composite, qk::Color(0xFFFFFFFFu), p)) return out;
    const uint32_t repeat = s.backgroundRepeat;
    const qk::RectT<float> clip = rectOf(g.clip), origin = rectOf(g.origin);
    if (stretches(repeat) || repeat == kKwRepeat) {
        const bool inside = origin.x >= clip.x && origin.y >= clip.y && origin.x + origin.w <= clip.x + clip.w &&
                            origin.y + origin.h <= clip.y + clip.h;
        out.coverage = !g.origin.sameRect(g.clip) && inside ? 1 : 3;
        return out;
    }
    float x, w, y, h;
    resolveTileAxis(origin.x, p.dx, origin.w, p.tileW, repeatsX(repeat), x, w);
    resolveTileAxis(origin.y, p.dy, origin.h, p.tileH, repeatsY(repeat), y, h);
    const qk::RectT<float> drawn = intersect({x, y, w, h}, clip);
    // The hole is filled in for coverage 2 alone; it is the rectangle the composite really paints,
    // already cut to the clip box.
    if (drawn.w <= 0 || drawn.h <= 0) {
        out.coverage = 0;
    } else if (drawn.x <= clip.x && drawn.y <= clip.y && drawn.w >= clip.w && drawn.h >= clip.h) {
        out.coverage = 3;
    } else {
        out.coverage = 2;
        out.hole = drawn;
    }
    return out;
}

void paintImageLayersStep(DrawList& list, const CSSBoxGeometry& g, BitmapFragmentManager& manager,
                          const BlendedBackground& blend) {
    const ComputedStyle& s = *g.style;
    if (g.empty) return;
    const qk::Color tint = imageTint(s);
    if (s.backgroundLayerCount > 0 && s.backgroundLayers && !blend.composite) {
        const bool clipped = g.styleRadius;
        if (clipped)
            list.pushClipRoundedRect(g.clip.x, g.clip.y, g.clip.w, g.clip.h, g.clip.radii.r[0], g.clip.radii.r[1],
                                     g.clip.radii.r[2], g.clip.radii.r[3]);
        // Runs from the last layer to the first, so that layer 0 ends up on top of the others; the
        // main image follows and covers them all. A layer with no image, or whose fragment isn't
        // available, is skipped without affecting the rest.
        for (int i = int(s.backgroundLayerCount) - 1; i >= 0; --i) {
            if (s.backgroundLayers[i].image == 0) continue;
            if (const BitmapFragment* f = manager.getFragmentOrLoad(s.backgroundLayers[i].image))
                paintOneImage(list, g, *f, tint, false);
        }
        // Must match the push above, so nothing in the loop may return early.
        if (clipped) list.popClipRoundedRect();
    }
    if (s.backgroundImage == 0) return;
    const BitmapFragment* main = blend.composite ? blend.composite : manager.getFragmentOrLoad(s.backgroundImage);
    if (main) paintOneImage(list, g, *main, tint, true);
}

} // namespace zr::css
