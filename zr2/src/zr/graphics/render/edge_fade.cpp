/*
 * Works out and paints the strips along the edges of a scrolled area, both the fades and the fill
 * that an overscroll uncovers. For a fade, the scroll distances are clamped to the style's size,
 * fitted into the rectangle and turned into up to four bands, which are then drawn as gradient
 * quads. In both cases the horizontal axis goes first and the vertical strips get only the width
 * it leaves, so no pixel is blended twice.
 */
#include "zr/graphics/render/edge_fade.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/computed_style.h"
#include "zr/widget/paint_props.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

struct Depths {
    int start = 0;
    int end = 0;
};

// With a range of 0 to 100, a position of 95 and n of 8, the start is 8 deep and the end 5. n must
// not be negative, which edgeFadeBands ensures by returning early.
Depths depthsOn(const ScrollExtent& scroll, int axis, int n) {
    if (scroll.minimum[axis] >= scroll.maximum[axis]) return {};
    // Clamped in 64 bits first, so the cast to int cannot lose anything.
    return {int(std::clamp<int64_t>(scroll.position[axis] - scroll.minimum[axis], 0, n)),
            int(std::clamp<int64_t>(scroll.maximum[axis] - scroll.position[axis], 0, n))};
}

// Two bands that do not fit the extent share it: half each.
Depths fitted(Depths d, int extent) {
    // The end takes the odd pixel: two bands of 8 in an extent of 15 become 7 and 8, which fill it
    // exactly without overlapping.
    if (extent < d.start + d.end) return {extent / 2, extent - extent / 2};
    return d;
}

} // namespace

int edgeFadeBands(const qk::RectT<int>& rect, const ScrollExtent& scroll, const EdgeFadeStyle& style,
                  qk::RectT<int> out[4]) {
    // Cleared before any return, so a caller can read all four whatever the answer is.
    for (int i = 0; i < 4; ++i)
        out[i] = qk::RectT<int>{};
    if (rect.w <= 0 || rect.h <= 0 || style.size <= 0 || style.color.a() == 0) return 0;
    const bool scrollsX = scroll.minimum[0] < scroll.maximum[0];
    const bool scrollsY = scroll.minimum[1] < scroll.maximum[1];
    if (!scrollsX && !scrollsY) return 0;
    const Depths x = fitted(depthsOn(scroll, 0, style.size), rect.w);
    int count = 0;
    if (x.start > 0) out[0] = {rect.x, rect.y, x.start, rect.h}, ++count;
    if (x.end > 0) out[1] = {rect.x + rect.w - x.end, rect.y, x.end, rect.h}, ++count;
    const int innerWidth = rect.w - x.start - x.end;
    // The side bands already cover the full width, leaving no room for a top or bottom band.
    if (innerWidth <= 0) return count;
    const Depths y = fitted(depthsOn(scroll, 1, style.size), rect.h);
    if (y.start > 0) out[2] = {rect.x + x.start, rect.y, innerWidth, y.start}, ++count;
    if (y.end > 0) out[3] = {rect.x + x.start, rect.y + rect.h - y.end, innerWidth, y.end}, ++count;
    return count;
}

void paintEdgeFadeout(DrawList* list, const qk::RectT<int>& rect, const ScrollExtent& scroll,
                      const EdgeFadeStyle& style) {
    qk::RectT<int> bands[4];
    if (edgeFadeBands(rect, scroll, style, bands) == 0) return;
    const qk::Color c = style.color;
    // Clears only the alpha in the top byte. Keeping the colour channels makes the fade change in
    // opacity alone rather than drift towards black.
    const qk::Color t(c.value & 0x00FFFFFFu);
    // Corner colours per band: top-left, top-right, bottom-right, bottom-left.
    const qk::Color corners[4][4] = {{c, t, t, c}, {t, c, c, t}, {c, c, t, t}, {t, t, c, c}};
    for (int i = 0; i < 4; ++i) {
        // Bands keep fixed places because the index also picks the corner colours, so empty ones
        // are skipped and not packed away.
        if (bands[i].w <= 0 || bands[i].h <= 0) continue;
        list->fillQuadMultiColor(bands[i], corners[i][0], corners[i][1], corners[i][2], corners[i][3]);
    }
}

EdgeFadeStyle resolveEdgeFadeStyle(const css::ComputedStyle* style, float uiScale) {
    float size = 8.0f;
    qk::Color color(0x96000000u);
    if (style != nullptr) {
        // A negative size means unset. Zero is a real value and turns the fade off, as
        // edgeFadeBands draws nothing for it.
        if (style->scrollFadeSize >= 0.0f) size = style->scrollFadeSize;
        if (style->scrollFadeColorSet != 0) color = style->scrollFadeColor;
    }
    // Halves round away from zero: 8 at a scale of 1.3125 is 10.5 and gives 11.
    return {color, int(std::lround(double(size) * double(uiScale)))};
}

void paintFillOverscroll(DrawList* list, qk::Color fill, bool fillPainted, const qk::RectT<int>& rect,
                         qk::Vec2T<int> overscroll) {
    if (list == nullptr || fillPainted || fill.a() == 0 || (overscroll.x == 0 && overscroll.y == 0)) return;
    qk::RectT<int> rest = rect;
    // The clamp needs bounds in order, so the rectangle's width, and likewise its height below,
    // must not be negative.
    const int ox = std::clamp(overscroll.x, -rest.w, rest.w);
    if (ox < 0) {
        list->fillQuad(qk::RectT<int>{rest.x, rest.y, -ox, rest.h}, fill);
        // ox is negative here, so this moves the left edge right: -20 on a width of 100 leaves x
        // 20 further and the width at 80.
        rest.x -= ox;
        rest.w += ox;
    } else if (ox > 0) {
        list->fillQuad(qk::RectT<int>{rest.x + rest.w - ox, rest.y, ox, rest.h}, fill);
        rest.w -= ox;
    }
    const int oy = std::clamp(overscroll.y, -rest.h, rest.h);
    // A side strip as wide as the rectangle has already covered everything.
    if (rest.w <= 0 || oy == 0) return;
    if (oy < 0)
        list->fillQuad(qk::RectT<int>{rest.x, rest.y, rest.w, -oy}, fill);
    else
        list->fillQuad(qk::RectT<int>{rest.x, rest.y + rest.h - oy, rest.w, oy}, fill);
}

void paintFillOverscroll(DrawList* list, const PaintProps& props, const qk::RectT<int>& rect,
                         qk::Vec2T<int> overscroll) {
    // Bit 0 of fillFlags says that the fill has been painted already.
    paintFillOverscroll(list, qk::Color(props.fillColor), (props.fillFlags & 1u) != 0, rect, overscroll);
}

} // namespace zr
