/*
 * Checks the geometry, thickness and colour of tree lines as pure functions, with no view or
 * widgets. Each geometry case alters a common baseline row and compares the resulting rectangles,
 * given as x, y, width and height, in order.
 */
#include "zr/tree/tree_lines.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;

// A row of the given level whose expander starts at level × 20 and is 16
// wide; header from y 10 to 30, the row's lines from 0 to 34.
treelines::RowLines rowAt(int level) {
    treelines::RowLines r;
    r.level = level;
    r.indent = 20;
    r.expanderLeft = level * 20;
    r.expanderHalf = 8;
    r.mid = 20;
    r.top = 0;
    r.bottom = 34;
    return r;
}

// At level 1 the expander's centre is 20 + 8 = 28, so the parent's line is one indent left, at x
// 8, and the connector runs 12 pixels from there to the expander at 20. In ancestorHasNext the
// nearest ancestor comes first: at level 3 entry 0 draws at x 28 and entry 1 at x 8. With a half
// width of 20 the parent's line falls on the expander's edge, leaving no connector.
TEST(TreeLines, RowsDrawTheirParentsLineTheirConnectorAndTheirAncestorsLines) {
    struct Case {
        const char* what;
        treelines::RowLines row;
        std::vector<Rect> rects;
    };
    auto with = [](treelines::RowLines r, auto change) {
        change(r);
        return r;
    };
    const std::vector<Case> cases = {
        {"a top-level row draws nothing", with(rowAt(0), [](auto& r) { r.hasNextSibling = true; }), {}},
        {"the last child stops at its middle", rowAt(1), {{8, 0, 1, 20}, {8, 20, 12, 1}}},
        {"a child with a sibling below runs on", with(rowAt(1), [](auto& r) { r.hasNextSibling = true; }),
         {{8, 0, 1, 34}, {8, 20, 12, 1}}},
        {"ancestors with later siblings add full lines, one indent apart",
         with(rowAt(3), [](auto& r) { r.ancestorHasNext = {true, false}; }),
         {{48, 0, 1, 20}, {48, 20, 12, 1}, {28, 0, 1, 34}}},
        {"the grandparent's line when only it has a later sibling",
         with(rowAt(3), [](auto& r) { r.ancestorHasNext = {false, true}; }),
         {{48, 0, 1, 20}, {48, 20, 12, 1}, {8, 0, 1, 34}}},
        {"an open row runs its own line down to its children",
         with(rowAt(1), [](auto& r) { r.towardChildren = true; }), {{8, 0, 1, 20}, {8, 20, 12, 1}, {28, 20, 1, 14}}},
        {"no connector when the expander reaches the parent's line",
         with(rowAt(1), [](auto& r) { r.expanderHalf = 20; }), {{20, 0, 1, 20}}},
        {"thick lines at a higher density",
         with(rowAt(1), [](auto& r) {
             r.thickness = 2;
             r.hasNextSibling = true;
         }),
         {{8, 0, 2, 34}, {8, 20, 12, 2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(treelines::lineRects(c.row), c.rects) << c.what;
}

// Thickness never drops below 1 here, even when the density halves or the source is 0, and a ratio
// of 1.5 gives 2. Alpha falls to two fifths, rounded to a whole number: 128 gives 51.2, so 51, and
// 1 gives 0. The colour channels stay unchanged.
TEST(TreeLines, ThicknessFollowsTheDensityAndTheColourFadesTheForeground) {
    struct Dpi {
        int src, dst, thickness;
    };
    for (const Dpi& d : std::vector<Dpi>{{96, 96, 1}, {96, 192, 2}, {96, 144, 2}, {96, 288, 3}, {192, 96, 1}, {0, 96, 1}})
        EXPECT_EQ(treelines::lineThickness(d.src, d.dst), d.thickness) << d.src << " -> " << d.dst;
    struct Alpha {
        uint8_t in, out;
    };
    for (const Alpha& a : std::vector<Alpha>{{255, 102}, {128, 51}, {5, 2}, {1, 0}, {0, 0}}) {
        const qk::Color c = treelines::lineColor(qk::Color(10, 20, 30, a.in));
        EXPECT_EQ(c, qk::Color(10, 20, 30, a.out)) << int(a.in);
    }
}

} // namespace
} // namespace zr::test
