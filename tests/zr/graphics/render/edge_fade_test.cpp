#include "zr/graphics/render/edge_fade.h"

#include <gtest/gtest.h>

namespace {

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
    const zr::EdgeFadeStyle clear{qk::Color(0x00000000u), 8};
    EXPECT_EQ(zr::edgeFadeBands({0, 0, 100, 50}, extent(0, 0, 0, 0, 200, 0), clear, out), 0);
}

} // namespace
