#include "tree_window_app.h"
#include "tree_window_rows.h"
#include "../zr/tree/tree_row_place.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/tree/zr_tree_view.h"

#include <gtest/gtest.h>

#include <string>

// What tree rows paint besides their cells, in a real window: the CSS row
// rule in the spacing between rows, and sticky headers drawn over the rows
// that scroll under them.

namespace e2e {
namespace {

const char* const kScene = "ZRTreeView\n"
                           "\tid tree\n"
                           "\trow-spacing 6\n"
                           "\tpaint-row-spaces true\n"
                           "\tlp\n\t\twidth 300\n\t\theight 200\n";

constexpr uint32_t kCell = 0x40D040, kChild = 0x4040D0, kRule = 0xF000F0, kBackground = 0x202020;

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRTreeView { background-color: #202020; color: #ffffff;"
                           " row-rule-width: 2px; row-rule-style: solid; row-rule-color: #f000f0 }"
                           ".cell { background-color: #40d040 } .child { background-color: #4040d0 }"
                           ".expand-btn { width: 14px; height: 14px; background-color: #f0f000 }"
                           "ZRScrollBar { width: 12px; background-color: #000000 }"
                           "ZRScrollBarThumb { background-color: #ffffff; min-height: 20px }";

class TreeRowPaintWindowConcurrent : public TreeWindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        openTree(kScene, kSheet);
        if (HasFatalFailure()) return;
        tree->setSource(&source, zr::ItemIndex::kInvalidIndex, &cells);
        settle();
    }
    uint32_t colourAt(const Screenshot& shot, int y) {
        const qk::RectT<int> r = windowRect("tree");
        return shot.at(r.x + 60, r.y + y);
    }

    TreeRows source{200, 8};
    TreeCells cells;
};

// Rows of 20 pixels with 6 pixels between them: the 2 pixel rule sits in
// the middle of each space, the rest of the space shows the background.
TEST_F(TreeRowPaintWindowConcurrent, TheRowRuleRunsThroughTheMiddleOfEachSpace) {
    const Screenshot shot = capture();
    struct Probe {
        int y;
        uint32_t colour;
        const char* what;
    };
    const Probe probes[] = {
        {10, kCell, "first row"},         {21, kBackground, "space above the rule"},
        {22, kRule, "rule"},              {23, kRule, "rule"},
        {24, kBackground, "space below"}, {36, kCell, "second row"},
        {48, kRule, "second rule"},       {49, kRule, "second rule"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(nearColour(colourAt(shot, p.y), p.colour, 8)) << p.what << " at " << p.y << " "
                                                                   << saveLastFrame("row-rule");
}

// Scrolled into an open item's children, its header stays on top at the
// viewport's top and the children pass under it, showing only below it.
TEST_F(TreeRowPaintWindowConcurrent, StickyHeadersPaintOverTheRowsUnderThem) {
    const zr::ItemIndex parent = source.getIndexChild(0, source.getRootIndex());
    tree->setIndexExpanded(parent, true);
    settle();
    // 13 pixels into the third child: a child row lies under the header.
    tree->setScrollPosition(26 * 3 + 13);
    settle();
    ASSERT_EQ(tree->getStickyRows().size(), 1u) << saveLastFrame("sticky");
    const int header = tree->getStickyHeaderHeight();
    ASSERT_EQ(header, 26);
    const Screenshot shot = capture();
    // The top few pixels sit under the overflow fade-out.
    EXPECT_TRUE(nearColour(colourAt(shot, 10), kCell, 8)) << saveLastFrame("sticky");
    EXPECT_TRUE(nearColour(colourAt(shot, 18), kCell, 8)) << saveLastFrame("sticky");
    // The stack shows only the header: the spacing below it keeps out the
    // child row and the rules that scroll there.
    for (int y : {21, 22, 23, 25})
        EXPECT_TRUE(nearColour(colourAt(shot, y), kBackground, 8)) << y << " " << saveLastFrame("sticky");
    bool childShows = false;
    for (int y = header; y < header + 26; ++y) childShows = childShows || nearColour(colourAt(shot, y), kChild, 8);
    EXPECT_TRUE(childShows) << saveLastFrame("sticky");
    // The rows fade out towards the stack's bottom edge, not at the view's top.
    const uint32_t justBelow = colourAt(shot, header + 1);
    EXPECT_FALSE(nearColour(justBelow, kChild, 8)) << std::hex << justBelow << " " << saveLastFrame("sticky");
    EXPECT_LT(justBelow & 0xFF, kChild & 0xFF) << saveLastFrame("sticky");
}

} // namespace
} // namespace e2e
