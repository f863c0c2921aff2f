#include "tree_window_app.h"
#include "../zr/tree/tree_row_place.h"
#include "zr/model/item_source.h"
#include "zr/model/item_source_viewer.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/zr_widget.h"
#include "support/cells_only_builder.h"

#include <gtest/gtest.h>

#include <string>

// A tree view over 100,000 rows in a real window, driven through XTest:
// the wheel and a drag of the scroll bar's thumb move through the rows
// (each row's colour tells its parity, so the frame shows which rows are
// where), a click on an expander opens a parent, whose header then sticks
// at the top while its children scroll under it, with tree lines drawn in
// the indent.

namespace e2e {
namespace {

// Top-level rows 0..n-1; every 10th has 5 children. Ids are 1 + position.
class RowsSource : public zr::ItemSource {
public:
    explicit RowsSource(int n) : n(n) {}
    ~RowsSource() override { invokeBeforeSourceDelete(); }
    zr::ZRValue getValue(const zr::ItemIndex&, int) override { return {}; }
    zr::ItemIndex getIndexChild(int row, const zr::ItemIndex& parent) override {
        if (row < 0 || row >= getNumChildren(parent)) return zr::ItemIndex::kInvalidIndex;
        const uint64_t id = parent.isRoot() ? uint64_t(row) + 1 : parent.id * 10 + uint64_t(row) + 1000000;
        return {id, this, row, 0};
    }
    zr::ItemIndex getIndexParent(const zr::ItemIndex& i) override {
        if (!i.isValid() || i.isRoot()) return zr::ItemIndex::kInvalidIndex;
        if (i.id < 1000000) return getRootIndex();
        const uint64_t p = (i.id - 1000000 - uint64_t(i.row)) / 10;
        return {p, this, int(p) - 1, 0};
    }
    zr::ItemIndex getIndexFirstChild(const zr::ItemIndex& p) override { return getIndexChild(0, p); }
    zr::ItemIndex getIndexLastChild(const zr::ItemIndex& p) override { return getIndexChild(getNumChildren(p) - 1, p); }
    zr::ItemIndex getIndexNext(const zr::ItemIndex& i) override { return getIndexChild(i.row + 1, getIndexParent(i)); }
    zr::ItemIndex getIndexPrev(const zr::ItemIndex& i) override { return getIndexChild(i.row - 1, getIndexParent(i)); }
    int getNumChildren(const zr::ItemIndex& p) override {
        if (p.isRoot()) return n;
        return p.id < 1000000 && (p.id - 1) % 10 == 0 ? 5 : 0;
    }
    bool getHasChildren(const zr::ItemIndex& p) override { return getNumChildren(p) > 0; }
    int n;
};

// One cell of 20 pixels, coloured by the row's parity, children in a
// colour of their own.
class Cell : public zr::ZRWidget {
public:
    zr::PreferredSize onCalculatePreferredContentSize(zr::SizeConstraints) override {
        return {10, 200, 10000, 20, 20, 20, 0};
    }
};
class Cells : public zr::test::CellsOnlyBuilder {
public:
    zr::ZRWidget* createItemWidget(zr::ItemSource*, const zr::ItemIndex& index, int column, zr::ZRWidget* reuse,
                                   zr::ItemSourceViewer*, int& span) override {
        span = 1;
        if (column != 0) return nullptr;
        zr::ZRWidget* cell = reuse != nullptr ? reuse : new Cell();
        const char* cls = index.id >= 1000000 ? "child" : index.row % 2 == 0 ? "even" : "odd";
        cell->setCSSClassString(qk::ImmutableString(cls));
        return cell;
    }
};

const char* const kScene = "ZRTreeView\n"
                           "\tid tree\n"
                           "\trow-spacing 0\n"
                           "\ttree-lines true\n"
                           "\tlp\n\t\twidth 300\n\t\theight 200\n";

constexpr uint32_t kEven = 0x40D040, kOdd = 0xD04040, kChild = 0x4040D0, kExpander = 0xF0F000;
// Tree lines take the view's foreground at 40 % over the background.
constexpr uint32_t kBackground = 0x202020, kLine = 0x797979;

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRTreeView { background-color: #202020; color: #ffffff }"
                           ".even { background-color: #40d040 } .odd { background-color: #d04040 }"
                           ".child { background-color: #4040d0 }"
                           ".expand-btn { width: 14px; height: 14px; background-color: #f0f000 }"
                           "ZRScrollBar { width: 12px; background-color: #000000 }"
                           "ZRScrollBarThumb { background-color: #ffffff; min-height: 20px }";

class TreeViewWindowConcurrent : public TreeWindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        openTree(kScene, kSheet);
        if (HasFatalFailure()) return;
        tree->setSource(&source, zr::ItemIndex::kInvalidIndex, &cells);
        settle();
    }
    // The colour right of the cells' start at a y inside the view.
    uint32_t colourAt(const Screenshot& shot, int y) {
        const qk::RectT<int> r = windowRect("tree");
        return shot.at(r.x + 150, r.y + y);
    }
    // Whether the frame shows the built rows where they say they are,
    // each in its parity's colour.
    bool rowsMatchTheFrame(std::string& why) {
        const Screenshot shot = capture();
        for (zr::ZRVirtualTreeRow* row : tree->getTreeBuilder().getBuiltRows()) {
            const int y = zr::test::topInViewport(*tree, *row) + 10;
            // Rows at the edges sit under the overflow fade-out.
            if (y < 12 || y >= 188 || row->isSticky()) continue;
            const zr::ItemIndex& i = row->getItemIndex();
            const uint32_t want = i.id >= 1000000 ? kChild : i.row % 2 == 0 ? kEven : kOdd;
            if (!nearColour(colourAt(shot, y), want, 8)) {
                why = "row " + std::to_string(i.row) + " at " + std::to_string(y);
                return false;
            }
        }
        return true;
    }

    RowsSource source{100000};
    Cells cells;
};

TEST_F(TreeViewWindowConcurrent, TheWheelAndTheThumbMoveThroughTheRows) {
    std::string why;
    ASSERT_TRUE(rowsMatchTheFrame(why)) << why << " " << saveLastFrame("start");
    EXPECT_TRUE(nearColour(colourAt(capture(), 10), kEven, 8)) << saveLastFrame("first-row");
    const qk::RectT<int> r = windowRect("tree");
    pointerTo(r.x + 150, r.y + 100);
    settle(2);
    for (int i = 0; i < 3; ++i) {
        button(5, true);
        button(5, false);
    }
    for (int i = 0; i < 60; ++i) step(1.0 / 60);
    EXPECT_GT(tree->getScrollPosition(), 0) << saveLastFrame("wheel");
    EXPECT_LE(tree->getTreeBuilder().getBuiltRows().size(), 12u);
    EXPECT_TRUE(rowsMatchTheFrame(why)) << why << " " << saveLastFrame("wheel");

    // Drag the thumb from its place to the middle of the track.
    zr::ZRScrollBar& bar = tree->getVerticalScrollBar();
    const qk::RectT<int> track = bar.getRectInRoot();
    ASSERT_GT(track.h, 0) << saveLastFrame("no-bar");
    const int x = track.x + track.w / 2;
    pointerTo(x, track.y + 5);
    button(1, true);
    for (int y = track.y + 5; y <= track.y + track.h / 2; y += 10) {
        pointerTo(x, y);
        step(1.0 / 60);
    }
    button(1, false);
    settle();
    const int64_t pos = tree->getScrollPosition();
    EXPECT_GT(pos, 500000) << saveLastFrame("thumb");
    EXPECT_LT(pos, 1500000) << saveLastFrame("thumb");
    EXPECT_LE(tree->getTreeBuilder().getBuiltRows().size(), 12u);
    EXPECT_TRUE(rowsMatchTheFrame(why)) << why << " " << saveLastFrame("thumb");
}

TEST_F(TreeViewWindowConcurrent, AnExpanderClickOpensARowWhoseHeaderThenSticks) {
    zr::ZRVirtualTreeRow* parent = tree->getRowWidget(source.getIndexChild(0, source.getRootIndex()));
    ASSERT_NE(parent, nullptr);
    const qk::RectT<int> e = parent->getExpander().getRectInRoot();
    ASSERT_GT(e.w, 0) << saveLastFrame("no-expander");
    EXPECT_TRUE(nearColour(capture().at(e.x + e.w / 2, e.y + e.h / 2), kExpander, 8)) << saveLastFrame("expander");
    click(e.x + e.w / 2, e.y + e.h / 2);
    settle();
    ASSERT_TRUE(tree->isIndexExpanded(parent->getItemIndex())) << saveLastFrame("not-expanded");
    std::string why;
    EXPECT_TRUE(nearColour(colourAt(capture(), 30), kChild, 8)) << saveLastFrame("children");
    EXPECT_TRUE(rowsMatchTheFrame(why)) << why << " " << saveLastFrame("children");
    // Tree lines: the children's line comes down from the parent's expander
    // centre, joins each child with a connector and ends at the middle of
    // the last child.
    const qk::RectT<int> r = windowRect("tree");
    const int x = e.x + e.w / 2;
    const Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(x, r.y + 45), kLine, 8)) << saveLastFrame("tree-line");
    EXPECT_TRUE(nearColour(shot.at(x + 6, r.y + 30), kLine, 8)) << "connector " << saveLastFrame("tree-line");
    EXPECT_TRUE(nearColour(shot.at(x + 6, r.y + 45), kBackground, 8)) << saveLastFrame("tree-line");
    EXPECT_TRUE(nearColour(shot.at(x, r.y + 105), kLine, 8)) << saveLastFrame("tree-line");
    EXPECT_TRUE(nearColour(shot.at(x, r.y + 115), kBackground, 8)) << "past the last child " << saveLastFrame("tree-line");

    // Scrolled into the children, the parent's header stays on top.
    tree->setScrollPosition(50);
    settle();
    ASSERT_EQ(tree->getStickyRows().size(), 1u) << saveLastFrame("sticky");
    const Screenshot scrolled = capture();
    EXPECT_TRUE(nearColour(colourAt(scrolled, 10), kEven, 8)) << saveLastFrame("sticky");
    EXPECT_TRUE(nearColour(colourAt(scrolled, 30), kChild, 8)) << saveLastFrame("sticky");
}

// A partly revealed subtree shows only its fraction in pixels: top-first
// cuts its last row at the band's end, a drawer slides its first row up
// under the parent, and the next row starts where the band ends.
TEST_F(TreeViewWindowConcurrent, APartlyRevealedSubtreeIsClippedToItsBand) {
    const zr::ItemIndex parent = source.getIndexChild(0, source.getRootIndex());
    tree->setIndexExpanded(parent, true);
    struct Probe {
        int y;
        uint32_t colour;
    };
    struct Case {
        const char* name;
        zr::ExpandRevealMode mode;
        double reveal;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"top-first", zr::ExpandRevealMode::TopFirst, 2.5, {{10, kEven}, {30, kChild}, {65, kChild}, {75, kOdd}, {85, kOdd}, {95, kEven}}},
        {"drawer", zr::ExpandRevealMode::Drawer, 1.5, {{15, kEven}, {25, kChild}, {45, kChild}, {55, kOdd}, {65, kOdd}, {75, kEven}}},
    };
    for (const Case& c : cases) {
        tree->setExpandRevealMode(c.mode);
        tree->setIndexReveal(parent, c.reveal);
        settle();
        const Screenshot shot = capture();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(nearColour(colourAt(shot, p.y), p.colour, 8))
                << c.name << " at " << p.y << " " << saveLastFrame(std::string("band-") + c.name);
    }
}

} // namespace
} // namespace e2e
