/*
 * Drives the packer through allocation, rebuilding from given rectangles and widening the bin, and
 * compares its skyline with levels worked out by hand or by a column-by-column model. A skyline is
 * a run of nodes sorted by x, and a node's level holds up to the next node's x. The helpers turn
 * the packer's node array into plain vectors and back, so the tests depend on its layout: the
 * first count entries are live, and coordinates must fit 16 bits.
 */
#include "vg/util/skyline_bin_packer.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using vg::SkylineBinPacker;
using Nodes = std::vector<std::pair<int, int>>;

Nodes nodesOf(const SkylineBinPacker& packer) {
    Nodes out;
    for (int i = 0; i < packer.count; ++i)
        out.emplace_back(packer.nodes[i].x, packer.nodes[i].y);
    return out;
}

void setNodes(SkylineBinPacker& packer, const Nodes& nodes) {
    ASSERT_TRUE(packer.reserve(static_cast<int>(nodes.size())));
    packer.count = static_cast<int>(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        packer.nodes[i] = {static_cast<int16_t>(nodes[i].first), static_cast<int16_t>(nodes[i].second)};
}

// Column heights: the first free row of every column.
std::vector<int> columnsOf(const SkylineBinPacker& packer) {
    std::vector<int> columns(static_cast<size_t>(packer.width), -1);
    for (int i = 0; i < packer.count; ++i) {
        // The last node has no successor, so its span runs to the bin's edge. In a bin 128 wide,
        // {0, 3} and {3, 0} put columns 0 to 2 at level 3 and columns 3 to 127 at 0.
        const int end = i + 1 < packer.count ? packer.nodes[i + 1].x : packer.width;
        for (int x = packer.nodes[i].x; x < end; ++x)
            columns[static_cast<size_t>(x)] = packer.nodes[i].y;
    }
    return columns;
}

struct Placed {
    int x, y, w, h;
};

bool overlaps(const Placed& a, const Placed& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(SkylineBinPacker, TieBreaksPreferLowestThenNarrowestThenLeftmost) {
    struct Case {
        const char* name;
        Nodes nodes;
        int w, h;
        int x, y;
    };
    // In the second row the last node runs to the bin's edge, 100 - 12 = 88 columns, so the
    // 10-column span at x 0 is narrower. In the last row a width of 10 placed at x 0 or 4 touches
    // the node at level 6, while at x 8 it rests on level 2.
    const Case cases[] = {
        {"narrower span at equal y wins", {{0, 0}, {10, 5}, {12, 0}, {14, 5}}, 2, 2, 12, 0},
        {"narrower first span at equal y wins", {{0, 0}, {10, 5}, {12, 0}}, 2, 2, 0, 0},
        {"lower resting y wins over narrow span", {{0, 4}, {50, 2}, {52, 1}}, 2, 2, 52, 1},
        {"equal spans keep the leftmost", {{0, 3}, {10, 0}, {20, 3}, {30, 0}, {40, 3}}, 5, 5, 10, 0},
        {"resting on the highest covered node", {{0, 0}, {4, 6}, {8, 2}}, 10, 1, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkylineBinPacker packer;
        packer.init(100, 100, 0);
        setNodes(packer, c.nodes);
        int x = -1;
        int y = -1;
        ASSERT_TRUE(packer.allocRect(c.w, c.h, &x, &y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(SkylineBinPacker, BinSizedRequestsFitAndOneMoreColumnFails) {
    SkylineBinPacker packer;
    packer.init(64, 32, 0);
    int x = -1;
    int y = -1;
    EXPECT_FALSE(packer.allocRect(65, 1, &x, &y));
    EXPECT_FALSE(packer.allocRect(1, 33, &x, &y));
    EXPECT_EQ(x, -1); // outputs untouched on failure
    ASSERT_TRUE(packer.allocRect(64, 10, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Ten rows are taken: 10 + 23 = 33 passes the height of 32, while 10 + 22 ends exactly on it.
    EXPECT_FALSE(packer.allocRect(64, 23, &x, &y));
    EXPECT_TRUE(packer.allocRect(64, 22, &x, &y));
    EXPECT_EQ(packer.ymax(), 32);
}

TEST(SkylineBinPacker, RandomSequencesNeverOverlapAndRaiseExactlyTheCoveredColumns) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // The standard fixes mt19937's output, and the modulo avoids library-specific
        // distributions, so a reported seed replays the same sequence.
        std::mt19937 random(seed);
        SkylineBinPacker packer;
        packer.init(128, 128, 2); // tiny capacity: the node array must grow
        std::vector<Placed> placed;
        for (int n = 0; n < 200; ++n) {
            const int w = 1 + static_cast<int>(random() % 24);
            const int h = 1 + static_cast<int>(random() % 24);
            std::vector<int> before = columnsOf(packer);
            int x = 0;
            int y = 0;
            // Refusals are expected: 200 requests averaging about 156 cells ask for nearly twice
            // the bin's 16384.
            if (!packer.allocRect(w, h, &x, &y)) continue;
            const Placed rect{x, y, w, h};
            ASSERT_GE(x, 0);
            ASSERT_LE(x + w, 128);
            ASSERT_LE(y + h, 128);
            for (const Placed& other : placed)
                ASSERT_FALSE(overlaps(rect, other));
            placed.push_back(rect);
            int rest = 0;
            for (int c = x; c < x + w; ++c)
                rest = std::max(rest, before[static_cast<size_t>(c)]);
            ASSERT_EQ(y, rest); // rests on the skyline
            for (int c = x; c < x + w; ++c)
                before[static_cast<size_t>(c)] = y + h;
            ASSERT_EQ(columnsOf(packer), before);
            for (int i = 1; i < packer.count; ++i) {
                ASSERT_LT(packer.nodes[i - 1].x, packer.nodes[i].x);
                ASSERT_NE(packer.nodes[i - 1].y, packer.nodes[i].y); // equal neighbours merge
            }
        }
        // Without a minimum, a packer that refused each request would pass.
        EXPECT_GT(placed.size(), 10u);
    }
}

TEST(SkylineBinPacker, RebuildFromExistingRects) {
    SkylineBinPacker packer;
    packer.init(256, 256, 0);
    const SkylineBinPacker::ExistingRect one[] = {{0, 0, 3, 3}};
    ASSERT_TRUE(packer.addExistingRects(one, 1));
    EXPECT_EQ(nodesOf(packer), (Nodes{{0, 3}, {3, 0}}));
    EXPECT_EQ(packer.usedArea(), 9);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(packer.allocRect(5, 5, &x, &y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(nodesOf(packer), (Nodes{{0, 3}, {3, 5}, {8, 0}}));

    // Overlapping rectangles give the highest level over each column range.
    const SkylineBinPacker::ExistingRect overlapping[] = {
        {10, 0, 20, 4}, {15, 0, 5, 9}, {0, 0, 12, 2}, {40, 10, 8, 2}};
    // The call replaces the earlier skyline: columns 0 to 7 drop from levels 3 and 5 to 2. Columns
    // 10 and 11 are covered at levels 4 and 2 and take 4; the last rectangle starts at row 10, so
    // its level is 10 + 2 = 12.
    ASSERT_TRUE(packer.addExistingRects(overlapping, 4));
    EXPECT_EQ(nodesOf(packer), (Nodes{{0, 2}, {10, 4}, {15, 9}, {20, 4}, {30, 0}, {40, 12}, {48, 0}}));

    const Nodes kept = nodesOf(packer);
    EXPECT_TRUE(packer.addExistingRects(nullptr, 0));
    EXPECT_EQ(nodesOf(packer), kept);
}

TEST(SkylineBinPacker, OneExistingRectSplitsTheNodeItStartsIn) {
    SkylineBinPacker packer;
    packer.init(100, 100, 0);
    ASSERT_TRUE(packer.addExistingRect(10, 0, 5, 7));
    EXPECT_EQ(nodesOf(packer), (Nodes{{0, 0}, {10, 7}, {15, 0}}));
    // The rectangle covers columns 12 to 21, so the node at 10 is cut to two columns, the one at
    // 15 is swallowed and a node at 22 takes up the old level 0. The level is 7 + 2 = 9 even over
    // columns 15 to 21, where the space beneath is given up.
    ASSERT_TRUE(packer.addExistingRect(12, 7, 10, 2));
    EXPECT_EQ(nodesOf(packer), (Nodes{{0, 0}, {10, 7}, {12, 9}, {22, 0}}));
}

TEST(SkylineBinPacker, EmptyAndGrowingBins) {
    SkylineBinPacker packer;
    EXPECT_EQ(packer.ymax(), 0);
    packer.removeNode(0); // nothing to remove
    int x = 0;
    int y = 0;
    EXPECT_FALSE(packer.allocRect(1, 1, &x, &y)); // never initialised
    EXPECT_EQ(packer.usedAreaRatio(), 0.0f);

    packer.init(16, 16, 0);
    EXPECT_EQ(packer.capacity, 256);
    ASSERT_TRUE(packer.allocRect(16, 4, &x, &y));
    packer.expand(32, 16);
    EXPECT_EQ(nodesOf(packer), (Nodes{{0, 4}, {16, 0}}));
    // The old columns have 12 rows left, so 16 rows fit only in the 16 new ones.
    ASSERT_TRUE(packer.allocRect(16, 16, &x, &y));
    EXPECT_EQ(x, 16);
    EXPECT_FLOAT_EQ(packer.usedAreaRatio(), (16.0f * 4 + 16 * 16) / (32 * 16));
}

} // namespace
