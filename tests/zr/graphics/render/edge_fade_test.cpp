/*
 * Checks how scroll edges are drawn: fade bands shrink with the distance left to scroll, style
 * values override the scaled defaults, and overscroll uncovers strips that are painted in the fill
 * colour. The band and strip tests are tables of rectangles compared field by field. Overscroll
 * cases run through a helper that reads back the commands recorded in a draw list, so nothing has
 * to be rendered.
 */
#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/edge_fade.h"
#include "zr/styling/css/computed_style.h"
#include "zr/widget/paint_props.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Arguments run minimum, maximum, position, first for x and then for y. An axis with minimum equal
// to maximum has nowhere to scroll and gets no bands.
zr::ScrollExtent extent(int64_t minX, int64_t maxX, int64_t x, int64_t minY, int64_t maxY, int64_t y) {
    zr::ScrollExtent s;
    s.minimum[0] = minX, s.maximum[0] = maxX, s.position[0] = x;
    s.minimum[1] = minY, s.maximum[1] = maxY, s.position[1] = y;
    return s;
}

TEST(EdgeFade, BandsFollowTheDistanceLeftToScroll) {
    const zr::EdgeFadeStyle style{qk::Color(0x96000000u), 8};
    struct Case {
        const char* name;
        qk::RectT<int> rect;
        zr::ScrollExtent scroll;
        int count;
        // Slots are fixed as left, right, top, bottom, and an edge without a band has a zero
        // rectangle in its slot. The count is therefore not an index limit: the list at its top
        // has count 1, yet its band sits in slot 3.
        qk::RectT<int> bands[4];
    };
    const Case cases[] = {
        {"not scrollable", {0, 0, 100, 50}, extent(0, 0, 0, 0, 0, 0), 0, {}},
        {"at the top of a vertical list", {0, 0, 100, 50}, extent(0, 0, 0, 0, 200, 0), 1,
         {{}, {}, {}, {0, 42, 100, 8}}},
        {"three pixels down", {10, 10, 100, 50}, extent(0, 0, 0, 0, 200, 3), 2,
         {{}, {}, {10, 10, 100, 3}, {10, 52, 100, 8}}},
        {"both axes mid-way", {0, 0, 100, 50}, extent(0, 300, 150, 0, 300, 150), 4,
         {{0, 0, 8, 50}, {92, 0, 8, 50}, {8, 0, 84, 8}, {8, 42, 84, 8}}},
        {"too narrow for both bands", {0, 0, 10, 50}, extent(0, 300, 150, 0, 0, 0), 2,
         {{0, 0, 5, 50}, {5, 0, 5, 50}, {}, {}}},
    };
    // A band is as deep as the style size or the distance left, whichever is smaller. Three pixels
    // down, the top band is 3 deep and the bottom one starts at 10 + 50 - 8 = 52. With both axes
    // active, the side bands take the corners, so the top band starts at x 8 and is 100 - 16 = 84
    // wide. A width of 10 cannot hold two bands of 8, so they get 5 each.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qk::RectT<int> out[4];
        EXPECT_EQ(zr::edgeFadeBands(c.rect, c.scroll, style, out), c.count);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[i].x, c.bands[i].x) << i;
            EXPECT_EQ(out[i].y, c.bands[i].y) << i;
            EXPECT_EQ(out[i].w, c.bands[i].w) << i;
            EXPECT_EQ(out[i].h, c.bands[i].h) << i;
        }
    }
    qk::RectT<int> out[4];
    // A colour with zero alpha yields no bands, although 200 pixels remain to be scrolled.
    const zr::EdgeFadeStyle clear{qk::Color(0x00000000u), 8};
    EXPECT_EQ(zr::edgeFadeBands({0, 0, 100, 50}, extent(0, 0, 0, 0, 200, 0), clear, out), 0);
}

} // namespace

namespace {

TEST(EdgeFadeStyle, StyleValuesReplaceTheDefaultsAndScale) {
    zr::css::ComputedStyle sized;
    sized.scrollFadeSize = 5;
    zr::css::ComputedStyle coloured;
    coloured.scrollFadeColor = qk::Color(0xFF0000FFu);
    coloured.scrollFadeColorSet = 1;
    zr::css::ComputedStyle colourNotSet;
    // The colour is given but its set flag is not, so the default colour must win.
    colourNotSet.scrollFadeColor = qk::Color(0xFF0000FFu);
    zr::css::ComputedStyle none;
    // An explicit 0 differs from an unset size: it stays 0 at scale 3, where an unset size would
    // give 24.
    none.scrollFadeSize = 0;
    const struct {
        const char* name;
        const zr::css::ComputedStyle* style;
        float scale;
        int size;
        uint32_t color;
    } cases[] = {
        {"no style", nullptr, 2.0f, 16, 0x96000000u},
        {"unset size", &colourNotSet, 1.0f, 8, 0x96000000u},
        {"own size, halves away from zero", &sized, 1.5f, 8, 0x96000000u},
        {"own colour", &coloured, 1.25f, 10, 0xFF0000FFu},
        {"size zero", &none, 3.0f, 0, 0x96000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is multiplied by the scale and then rounded: 5 * 1.5 = 7.5 becomes 8, and the
        // default 8 * 1.25 gives 10. The colour is unaffected by the scale.
        const zr::EdgeFadeStyle style = zr::resolveEdgeFadeStyle(c.style, c.scale);
        EXPECT_EQ(style.size, c.size);
        EXPECT_EQ(style.color.value, c.color);
    }
}

struct Strip {
    float x, y, w, h;
};

// Paints the overscroll of the fixed rectangle at 10, 20 sized 100 x 50 and returns the strips in
// the order they were recorded, which the cases rely on: the horizontal strip follows the vertical
// one.
std::vector<Strip> overscrollStrips(qk::Color fill, bool painted, qk::Vec2T<int> overscroll) {
    zr::DrawList list; // outside a manager: keeps a readable record
    zr::paintFillOverscroll(&list, fill, painted, {10, 20, 100, 50}, overscroll);
    std::vector<Strip> strips;
    for (const zr::DrawList::Command& c : list.commands) {
        EXPECT_EQ(c.color.value, fill.value);
        strips.push_back({c.x, c.y, c.w, c.h});
    }
    return strips;
}

TEST(OverscrollFill, StripsOpenAtTheOverscrolledEdges) {
    const qk::Color white(0xFFFFFFFFu);
    const struct {
        const char* name;
        qk::Vec2T<int> overscroll;
        std::vector<Strip> strips;
    } cases[] = {
        {"none", {0, 0}, {}},
        {"left", {-6, 0}, {{10, 20, 6, 50}}},
        {"right", {6, 0}, {{104, 20, 6, 50}}},
        {"top", {0, -4}, {{10, 20, 100, 4}}},
        {"bottom", {0, 4}, {{10, 66, 100, 4}}},
        {"left and bottom: the bottom strip beside the left one", {-6, 4}, {{10, 20, 6, 50}, {16, 66, 94, 4}}},
        {"right and top", {6, -4}, {{104, 20, 6, 50}, {10, 20, 94, 4}}},
        {"past the whole width: no wider than the rect", {-500, 9}, {{10, 20, 100, 50}}},
    };
    // The sign of the overscroll picks the edge and its size the thickness: 6 to the right opens a
    // strip at 10 + 100 - 6 = 104. When both axes move, the second strip is shortened to 94 so the
    // two do not overlap. An overscroll of -500 is cut to the width of 100, which leaves no room
    // for a bottom strip.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Strip> strips = overscrollStrips(white, false, c.overscroll);
        // Stops here on a count mismatch, since the loop below indexes both vectors by the size of
        // one.
        ASSERT_EQ(strips.size(), c.strips.size());
        for (size_t i = 0; i < strips.size(); ++i) {
            EXPECT_EQ(strips[i].x, c.strips[i].x) << i;
            EXPECT_EQ(strips[i].y, c.strips[i].y) << i;
            EXPECT_EQ(strips[i].w, c.strips[i].w) << i;
            EXPECT_EQ(strips[i].h, c.strips[i].h) << i;
        }
    }
    // Nothing is drawn when the fill is already painted or its alpha is zero.
    EXPECT_TRUE(overscrollStrips(white, true, {-6, 4}).empty());
    EXPECT_TRUE(overscrollStrips(qk::Color(0x00FFFFFFu), false, {-6, 4}).empty());
}

TEST(OverscrollFill, PaintPropsHandTheFillDown) {
    zr::PaintProps props;
    props.fillColor = 0xFF336699u;
    zr::DrawList list;
    zr::paintFillOverscroll(&list, props, {0, 0, 10, 10}, {3, 0});
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].color.value, 0xFF336699u);
    props.fillFlags = 1; // painted already
    // The list still holds the first command, so a size of 1 afterwards means this call added
    // nothing.
    zr::paintFillOverscroll(&list, props, {0, 0, 10, 10}, {3, 0});
    EXPECT_EQ(list.commands.size(), 1u);
}

} // namespace
