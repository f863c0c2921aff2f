#include "tree_window_rows.h"
#include "tree_window_app.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/tree/zr_tree_view.h"

#include <gtest/gtest.h>

#include <vector>

// A tree row opened and closed by a click on its expander in a real window
// while the frames are sampled: the children's rows show a little more (or
// less) in every frame, never all at once, and end where a tree without
// animation puts them.

namespace e2e {
namespace {

const char* const kScene = "ZRTreeView\n"
                           "\tid tree\n"
                           "\trow-spacing 0\n"
                           "\texpand-anim true\n"
                           "\tlp\n\t\twidth 300\n\t\theight 200\n";

constexpr uint32_t kChild = 0x4040D0;

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRTreeView { background-color: #202020 }"
                           ".cell { background-color: #40d040 } .child { background-color: #4040d0 }"
                           ".expand-btn { width: 14px; height: 14px; background-color: #f0f000 }"
                           "ZRScrollBar { width: 8px; background-color: #000000 }";

class TreeExpandWindowConcurrent : public TreeWindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openTree(kScene, kSheet);
        if (HasFatalFailure()) return;
        tree->setExpandAnimDuration(0.5);
        tree->setExpandAnimEasing(qk::Easing::Linear);
        tree->setSource(&rows, zr::ItemIndex::kInvalidIndex, &cells);
        settle();
    }
    // Pixels of children's colour down a column of the view.
    int childPixels() {
        const Screenshot shot = capture();
        const qk::RectT<int> r = windowRect("tree");
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y) n += nearColour(shot.at(r.x + 60, y), kChild, 8) ? 1 : 0;
        return n;
    }
    void clickExpander() {
        zr::ZRVirtualTreeRow* parent = tree->getRowWidget(rows.getIndexChild(0, rows.getRootIndex()));
        ASSERT_NE(parent, nullptr);
        const qk::RectT<int> e = parent->getExpander().getRectInRoot();
        click(e.x + e.w / 2, e.y + e.h / 2);
    }
    // The children's pixels in each frame until the animation is over.
    std::vector<int> sampleFrames() {
        std::vector<int> seen;
        for (int i = 0; i < 14; ++i) {
            step(0.05);
            seen.push_back(childPixels());
        }
        settle();
        seen.push_back(childPixels());
        return seen;
    }

    TreeRows rows{6, 8};
    TreeCells cells;
};

TEST_F(TreeExpandWindowConcurrent, ChildrenGrowInFrameByFrameAndShrinkBackOut) {
    ASSERT_EQ(childPixels(), 0) << saveLastFrame("start");
    clickExpander();
    const std::vector<int> opening = sampleFrames();
    // Eight rows of 20 pixels when open.
    EXPECT_EQ(opening.back(), 160) << saveLastFrame("open");
    int between = 0;
    for (size_t i = 1; i < opening.size(); ++i) {
        EXPECT_GE(opening[i], opening[i - 1]) << "frame " << i << " " << saveLastFrame("opening");
        between += opening[i] > 0 && opening[i] < 160 ? 1 : 0;
    }
    EXPECT_GE(between, 4) << saveLastFrame("opening");

    clickExpander();
    const std::vector<int> closing = sampleFrames();
    EXPECT_EQ(closing.back(), 0) << saveLastFrame("closed");
    between = 0;
    for (size_t i = 1; i < closing.size(); ++i) {
        EXPECT_LE(closing[i], closing[i - 1]) << "frame " << i << " " << saveLastFrame("closing");
        between += closing[i] > 0 && closing[i] < 160 ? 1 : 0;
    }
    EXPECT_GE(between, 4) << saveLastFrame("closing");
    EXPECT_FALSE(tree->isIndexExpanded(rows.getIndexChild(0, rows.getRootIndex())));
}

} // namespace
} // namespace e2e
