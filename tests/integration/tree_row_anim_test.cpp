#include "../zr/model/tree_source.h"
#include "tree_window_rows.h"
#include "tree_window_app.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/tree/zr_tree_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Rows inserted into and removed from a tree in a real window while the
// frames are sampled on the test's clock: an inserted row grows in a little
// more in every frame and pushes the rows below down, a removed row shrinks
// out as a ghost and the rows below follow it up; both end where a tree
// without animation puts them.

namespace e2e {
namespace {

const char* const kScene = "ZRTreeView\n"
                           "\tid tree\n"
                           "\trow-spacing 0\n"
                           "\tinsert-anim true\n"
                           "\tremove-anim true\n"
                           "\tlp\n\t\twidth 300\n\t\theight 200\n";

constexpr uint32_t kCell = 0x40D040, kFresh = 0xD04040, kDoomed = 0x4040D0, kBackground = 0x202020;

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRTreeView { background-color: #202020 }"
                           ".cell { background-color: #40d040 } .fresh { background-color: #d04040 }"
                           ".doomed { background-color: #4040d0 }"
                           "ZRScrollBar { width: 8px; background-color: #000000 }";

// One column, which the cells fill.
class OneColumnRows : public zr::test::TreeSource {
public:
    int getNumColumns() override { return 1; }
};

// The parent is "top" (unstyled), its children of the set-up "cell", the
// one of value 2 "doomed", and rows inserted later (values from 1000 on)
// "fresh".
class AnimCells : public zr::test::CellsOnlyBuilder {
public:
    zr::ZRWidget* createItemWidget(zr::ItemSource* source, const zr::ItemIndex& index, int column, zr::ZRWidget* reuse,
                                   zr::ItemSourceViewer*, int& span) override {
        span = 1;
        if (column != 0) return nullptr;
        zr::ZRWidget* cell = reuse != nullptr ? reuse : new TreeCell();
        const zr::test::TreeSource::Node* node = static_cast<zr::test::TreeSource*>(source)->find(index.id);
        const int value = node != nullptr ? node->value : 0;
        cell->setCSSClassString(qk::ImmutableString(value >= 1000 ? "fresh" : value == 100 ? "top" : value == 2 ? "doomed" : "cell"));
        return cell;
    }
};

class TreeRowAnimWindowConcurrent : public TreeWindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The rows animate under one open parent, in its child container.
        zr::test::TreeSource::Node* top = rows.add(&rows.root, 100);
        for (int i = 0; i < 6; ++i) rows.add(top, i);
        openTree(kScene, kSheet);
        if (HasFatalFailure()) return;
        // One row of 20 pixels in a 200 pixel view runs for half of this.
        tree->setRowAnimDuration(1.0);
        tree->setRowAnimEasing(qk::Easing::Linear);
        tree->setSource(&rows, zr::ItemIndex::kInvalidIndex, &cells);
        parent = rows.at({0});
        tree->setIndexExpanded(parent, true);
        settle();
    }
    // Pixels of a colour down a column of the view, below the parent's row.
    int pixelsOf(uint32_t colour) {
        const Screenshot shot = capture();
        const qk::RectT<int> r = windowRect("tree");
        int n = 0;
        for (int y = r.y + 20; y < r.y + r.h; ++y) n += nearColour(shot.at(r.x + 60, y), colour, 8) ? 1 : 0;
        return n;
    }
    // The colour at a point of the view, `y` pixels below its top.
    uint32_t colourAt(int y) {
        const Screenshot shot = capture();
        const qk::RectT<int> r = windowRect("tree");
        return shot.at(r.x + 60, r.y + y);
    }
    // The pixels of `colour` in each frame, 50 ms apart, until settled.
    std::vector<int> sampleFrames(uint32_t colour) {
        std::vector<int> seen;
        for (int i = 0; i < 14; ++i) {
            step(0.05);
            seen.push_back(pixelsOf(colour));
        }
        settle();
        seen.push_back(pixelsOf(colour));
        return seen;
    }
    // Frames strictly between nothing and the whole row.
    static int partial(const std::vector<int>& seen) {
        int n = 0;
        for (int v : seen) n += v > 0 && v < 20 ? 1 : 0;
        return n;
    }

    OneColumnRows rows;
    AnimCells cells;
    zr::ItemIndex parent;
};

TEST_F(TreeRowAnimWindowConcurrent, AnInsertedRowGrowsInFrameByFrame) {
    ASSERT_EQ(pixelsOf(kFresh), 0) << saveLastFrame("start");
    ASSERT_EQ(pixelsOf(kCell) + pixelsOf(kDoomed), 120) << saveLastFrame("start");
    rows.insert(parent, 3, 1);
    const std::vector<int> growing = sampleFrames(kFresh);
    for (size_t i = 1; i < growing.size(); ++i)
        EXPECT_GE(growing[i], growing[i - 1]) << "frame " << i << " " << saveLastFrame("growing");
    EXPECT_GE(partial(growing), 4) << saveLastFrame("growing");
    EXPECT_EQ(growing.back(), 20) << saveLastFrame("grown");
    // Settled: the children from 20 down, the new row at 80..100, the old
    // row 3 below it, and the seven rows end at 160.
    struct Point {
        const char* what;
        int y;
        uint32_t colour;
    };
    const std::vector<Point> points = {
        {"the row above", 70, kDoomed}, {"the new row", 90, kFresh}, {"the row pushed down", 110, kCell},
        {"the last row", 150, kCell}, {"below the rows", 170, kBackground},
    };
    for (const Point& p : points)
        EXPECT_TRUE(nearColour(colourAt(p.y), p.colour, 8)) << p.what << " " << saveLastFrame("grown");
}

TEST_F(TreeRowAnimWindowConcurrent, ARemovedRowShrinksOutAndTheRowsBelowFollow) {
    ASSERT_EQ(pixelsOf(kDoomed), 20) << saveLastFrame("start");
    rows.remove(parent, 2, 2);
    std::vector<int> shrinking, kept, empty;
    for (int i = 0; i < 14; ++i) {
        step(0.05);
        shrinking.push_back(pixelsOf(kDoomed));
        kept.push_back(pixelsOf(kCell));
        empty.push_back(pixelsOf(kBackground));
    }
    settle();
    for (size_t i = 0; i < shrinking.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(shrinking[i], shrinking[i - 1]) << "frame " << i << " " << saveLastFrame("shrinking");
        }
        // The five rows stay whole and follow the ghost up: no gap opens.
        EXPECT_EQ(kept[i], 100) << "frame " << i << " " << saveLastFrame("shrinking");
        EXPECT_EQ(empty[i], 80 - shrinking[i]) << "frame " << i << " " << saveLastFrame("shrinking");
    }
    EXPECT_GE(partial(shrinking), 4) << saveLastFrame("shrinking");
    EXPECT_EQ(pixelsOf(kDoomed), 0) << saveLastFrame("gone");
    // Settled: five rows from 20 to 120, the old row 3 now at 60..80.
    EXPECT_TRUE(nearColour(colourAt(70), kCell, 8)) << saveLastFrame("gone");
    EXPECT_TRUE(nearColour(colourAt(110), kCell, 8)) << saveLastFrame("gone");
    EXPECT_TRUE(nearColour(colourAt(130), kBackground, 8)) << saveLastFrame("gone");
}

} // namespace
} // namespace e2e

