#include "tree_companion_cells.h"
#include "tree_fixture.h"
#include "zr/containers/scroll_axis_options.h"
#include "zr/model/item_source.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;

// Item 0 has three children and a companion above (8) and below (12);
// rows are 20 pixels high with a spacing that each test picks.
class TreeRowLayout : public TreeViewFixture {
protected:
    void build(int spacing) {
        fill(6, 3);
        view->setRowSpacing(spacing);
        companions.wants[idOf({0})] = {8, 12};
        view->setSource(&source, ItemIndex::kInvalidIndex, &companions);
        frames();
    }
    ZRVirtualTreeRow* rowOf(std::initializer_list<int> path) { return view->getRowWidget(source.at(path)); }
    CompanionCells companions;
};

// Where the header and the companions go for each state of the row: a
// sticky header moves alone, a row outside the cache sends everything
// far above the view.
TEST_F(TreeRowLayout, HeaderAndCompanionsFollowTheRowsState) {
    build(0);
    ZRVirtualTreeRow* row = rowOf({0});
    ASSERT_NE(row, nullptr);
    const int w = row->getRect().w;
    const int hidden = -200 - (view->getCacheExtentMaxPx() + 8 + 20 + 12);
    struct Case {
        const char* name;
        int sticky; // -1: not sticky
        bool outside;
        Rect header, above, below;
    };
    const std::vector<Case> cases = {
        {"in place", -1, false, {0, 8, w, 20}, {0, 0, w, 8}, {0, 28, w, 12}},
        {"sticky", 37, false, {0, 37, w, 20}, {0, 0, w, 8}, {0, 28, w, 12}},
        {"sticky at 0", 0, false, {0, 0, w, 20}, {0, 0, w, 8}, {0, 28, w, 12}},
        {"outside the cache", -1, true, {0, hidden, w, 20}, {0, hidden, w, 8}, {0, hidden, w, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sticky >= 0) row->setSticky(c.sticky);
        row->setInnerRowOutsideCache(c.outside);
        row->validateLayout();
        EXPECT_EQ(row->getInnerRow().getRect(), c.header);
        EXPECT_EQ(row->getCompanion(ItemSource::Above)->getRect(), c.above);
        EXPECT_EQ(row->getCompanion(ItemSource::Below)->getRect(), c.below);
        row->setNotSticky();
        row->setInnerRowOutsideCache(false);
        row->validateLayout();
    }
}

// The expander sits after the level's indent and the header's own left
// padding, centred on the header.
TEST_F(TreeRowLayout, TheExpanderStartsAfterTheIndentAndTheHeadersPadding) {
    build(0);
    view->setIndexExpanded(source.at({1}), true);
    frames();
    struct Case {
        std::vector<int> path;
        int16_t padLeft;
    };
    const int indent = view->getLevelIndentPx();
    ASSERT_GT(indent, 0);
    for (const Case& c : std::vector<Case>{{{1}, 0}, {{1}, 5}, {{1, 2}, 0}, {{1, 2}, 7}}) {
        ZRVirtualTreeRow* row = view->getRowWidget(indexAt(c.path));
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(std::to_string(c.path.size()) + " deep, padding " + std::to_string(c.padLeft));
        qk::EdgeInset pad = row->getInnerRow().getPadding();
        pad.left = c.padLeft;
        row->getInnerRow().setPadding(pad);
        row->invalidateLayout(2);
        row->validateLayout();
        const Rect e = row->getExpander().getRect();
        EXPECT_EQ(e.x, int(c.path.size() - 1) * indent + c.padLeft);
        EXPECT_EQ(e.y, (row->getInnerRow().getRect().h - e.h) / 2);
    }
}

// The builder's heights: each counts the spacing once; a sticky header
// counts only itself; a row's own preferred size adds its children.
TEST_F(TreeRowLayout, HeightsCountTheSpacingOnceAndTheCompanions) {
    build(0);
    for (int spacing : {0, 4}) {
        SCOPED_TRACE("spacing " + std::to_string(spacing));
        view->setRowSpacing(spacing);
        frames();
        ZRVirtualTreeRow* withCompanions = rowOf({0});
        ZRVirtualTreeRow* plain = rowOf({1});
        ASSERT_NE(withCompanions, nullptr);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(withCompanions->uncappedPrefHeightWithGap(), 8 + 20 + 12 + spacing);
        EXPECT_EQ(withCompanions->innerPrefHeightWithGap(), 8 + 20 + 12 + spacing);
        EXPECT_EQ(withCompanions->innerHeightWithGap(), 8 + 20 + 12 + spacing);
        EXPECT_EQ(withCompanions->pinnedHeaderPrefHeightWithGap(), 20 + spacing);
        EXPECT_EQ(plain->innerHeightWithGap(), 20 + spacing);
        EXPECT_EQ(plain->getPreferredSize(SizeConstraints{}).prefHeight, 20 + spacing);

        view->setIndexExpanded(source.at({1}), true);
        frames();
        plain = rowOf({1});
        EXPECT_EQ(plain->getPreferredSize(SizeConstraints{}).prefHeight, 4 * (20 + spacing));
        // Outside the cache only the children count.
        plain->setInnerRowOutsideCache(true);
        EXPECT_EQ(plain->getPreferredSize(SizeConstraints{}).prefHeight, 3 * (20 + spacing));
        plain->setInnerRowOutsideCache(false);
        view->setIndexExpanded(source.at({1}), false);
        frames();
    }
}

// The child container of an open row starts below the row's whole
// content and spacing and fills the rest of the row; it starts at 0 while
// the header is outside the cache. The child rows show right below.
TEST_F(TreeRowLayout, TheChildContainerFillsTheSlotBelowTheContent) {
    build(0);
    struct Case {
        int spacing;
        bool outside;
        int top; // container y in the row
    };
    const Case cases[] = {{0, false, 8 + 20 + 12}, {5, false, 8 + 20 + 12 + 5}, {0, true, 0}, {5, true, 0}};
    view->setIndexExpanded(source.at({0}), true);
    for (const Case& c : cases) {
        SCOPED_TRACE("spacing " + std::to_string(c.spacing) + (c.outside ? ", outside the cache" : ""));
        view->setRowSpacing(c.spacing);
        frames();
        ZRVirtualTreeRow* row = rowOf({0});
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->getChildContainer(), nullptr);
        const int content = 8 + 20 + 12 + c.spacing;
        EXPECT_EQ(topInViewport(*view, *rowOf({0, 0})), topInViewport(*view, *row) + content);
        row->setInnerRowOutsideCache(c.outside);
        // A row that grew or shrank moves its container along.
        row->setRect(row->getRect().x, row->getRect().y, row->getRect().w, row->getRect().h + 7);
        row->validateLayout();
        const Rect container = row->getChildContainer()->getRect();
        EXPECT_EQ(container, (Rect{0, c.top, row->getRect().w, row->getRect().h - c.top}));
        row->setInnerRowOutsideCache(false);
    }
}

// An animating container reports the height its reveal asks for, and
// exactly the reveal height when one is set; otherwise it sums its rows.
TEST_F(TreeRowLayout, AnAnimatingContainerReportsItsRevealHeight) {
    build(0);
    view->setIndexExpanded(source.at({1}), true);
    frames();
    ZRTreeViewContainer* c = rowOf({1})->getChildContainer();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getPreferredSize(SizeConstraints{}).prefHeight, 60);
    c->animating = true;
    c->revealHeight = 33;
    c->invalidateLayout(2);
    const PreferredSize p = c->getPreferredSize(SizeConstraints{});
    EXPECT_EQ(p.minHeight, 33);
    EXPECT_EQ(p.prefHeight, 33);
    EXPECT_EQ(p.maxHeight, 33);
    c->animating = false;
    c->revealHeight = -1;
    c->invalidateLayout(2);
    EXPECT_EQ(c->getPreferredSize(SizeConstraints{}).prefHeight, 60);
}

// Content shorter than the viewport moves by the view's vertical
// alignment; content that fills it does not.
TEST_F(TreeRowLayout, ShortContentFollowsTheVerticalAlignment) {
    struct Case {
        int rows;
        AlignContent align;
        int shift; // in parts of the spare height: 0, 1 = half, 2 = all
    };
    // Fewer rows as the table goes on: the source only shrinks.
    const std::vector<Case> cases = {
        {20, AlignContent::Center, 0}, {20, AlignContent::End, 0},
        {3, AlignContent::Start, 0}, {3, AlignContent::Center, 1}, {3, AlignContent::End, 2},
    };
    fill(20);
    bind();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, align " + std::to_string(int(c.align)));
        const int have = source.getNumChildren(source.getRootIndex());
        if (have > c.rows) source.remove(source.getRootIndex(), c.rows, have - 1);
        view->setScrollAxisOptionsY(view->getScrollAxisOptionsY().withAlignContent(c.align));
        frames();
        ZRTreeViewContainer& root = view->getRootContainer();
        const int spare = std::max(0, root.getRect().h - c.rows * 20);
        const int want = c.shift == 0 ? 0 : c.shift == 1 ? spare / 2 : spare;
        EXPECT_EQ(root.getChildTranslation().y - root.getChildTranslation1D(), want);
        EXPECT_EQ(root.getChildTranslation().x, 0);
    }
}

// Only the root container has scroll padding: the view's padding with
// negative top and bottom taken as 0.
TEST_F(TreeRowLayout, ScrollPaddingComesFromTheViewAtTheRootOnly) {
    build(0);
    view->setPadding(qk::EdgeInset{3, -4, 5, -6});
    const qk::EdgeInset p = view->getRootContainer().getScrollPadding();
    EXPECT_EQ(p.left, 3);
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(p.right, 5);
    EXPECT_EQ(p.bottom, 0);
    view->setIndexExpanded(source.at({1}), true);
    frames();
    const qk::EdgeInset child = rowOf({1})->getChildContainer()->getScrollPadding();
    EXPECT_EQ(child.left + child.top + child.right + child.bottom, 0);
}

// Remembers the highest layout level that reached it from below.
class LevelRecorder : public ZRWidget {
public:
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override {
        highest = std::max(highest, level);
        return ZRWidget::onInvalidateLayout(level);
    }
    LayoutInvalidation highest = 0;
};

// A row change re-measures the containers up to the view but not the
// view's parent, unless the view sizes itself to its content.
TEST_F(TreeRowLayout, RowChangesStopAtTheViewUnlessItAdaptsToItsContent) {
    root->removeChild(view);
    auto* parent = new LevelRecorder();
    parent->setRect(0, 0, 400, 300);
    root->addChildRelative(parent, WidgetZRel::Before, nullptr);
    parent->addChildRelative(view, WidgetZRel::Before, nullptr);
    build(0);
    view->setIndexExpanded(source.at({1}), true);
    frames();
    ZRVirtualTreeRow* nested = rowOf({1, 1});
    ASSERT_NE(nested, nullptr);
    ZRTreeViewContainer* container = rowOf({1})->getChildContainer();
    struct Case {
        const char* name;
        AdaptToContent adapt;
        bool reachesParent;
        LayoutInvalidation fromRoot;
    };
    for (const Case& c : {Case{"fixed size", AdaptToContent::None, false, 2}, Case{"adapts", AdaptToContent::Pref, true, 3}}) {
        SCOPED_TRACE(c.name);
        view->setScrollAxisOptionsY(view->getScrollAxisOptionsY().withAdaptToContent(c.adapt));
        frames();
        parent->highest = 0;
        container->sizeValid = true;
        view->getTreeBuilder().layoutDirty = false;
        nested->invalidateLayout(3);
        EXPECT_FALSE(container->sizeValid);
        EXPECT_TRUE(view->getTreeBuilder().layoutDirty);
        EXPECT_EQ(parent->highest > 1, c.reachesParent) << parent->highest;
        // What the root container hands to the view for a row's change.
        EXPECT_EQ(view->getRootContainer().onInvalidateLayout(3), c.fromRoot);
        EXPECT_EQ(view->getRootContainer().onInvalidateLayout(1), 1);
    }
    parent->removeChild(view);
    root->removeChild(parent);
    delete parent;
    root->addChildRelative(view, WidgetZRel::Before, nullptr);
}

// A width change rebuilds the layout; with layout from the bottom a
// height change moves the position by the change, within the range.
TEST_F(TreeRowLayout, ResizingTheRootContainer) {
    fill(50);
    bind();
    frames();
    ZRTreeViewContainer& rootRows = view->getRootContainer();
    const Rect r = rootRows.getRect();
    view->getTreeBuilder().layoutDirty = false;
    rootRows.setRect(r.x, r.y, r.w - 10, r.h);
    EXPECT_TRUE(view->getTreeBuilder().layoutDirty);
    rootRows.setRect(r);
    frames();

    view->setLayoutFromBottom(true);
    scrollTo(300);
    ASSERT_EQ(view->getScrollPosition(), 300);
    struct Case {
        int height;
        int64_t position;
    };
    const int64_t max = view->getScrollInfo().y.max;
    for (const Case& c : std::vector<Case>{{r.h - 50, 250}, {r.h, 300}, {r.h, 300}}) {
        rootRows.setRect(r.x, r.y, r.w, c.height);
        EXPECT_EQ(view->getScrollPosition(), std::min(c.position, max)) << c.height;
    }
}

// An item that cannot have children stays collapsed with its expander
// off; one whose children are not known yet opens empty, and an animated
// open of it is remembered until the children arrive.
TEST_F(TreeRowLayout, ExpandingFollowsWhetherTheItemCanHaveChildren) {
    fill(4, 0);
    source.find(idOf({1}))->flags = ItemFlags::ChildrenUnknown;
    source.find(idOf({2}))->flags = ItemFlags::MayHaveChildren;
    bind();
    view->setEnableExpandAnim(true);
    view->setExpandAnimDuration(0.2);
    view->setExpandAnimPendingWindow(0.3);
    frames();
    struct Case {
        int row;
        bool opens;
        bool pending;
    };
    for (const Case& c : std::vector<Case>{{0, false, false}, {1, true, true}, {2, true, false}}) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        ZRVirtualTreeRow* row = rowOf({c.row});
        ASSERT_NE(row, nullptr);
        const double before = ZRSystem::getTime();
        // As a click on the expander does.
        row->getExpander().setValue(1);
        EXPECT_EQ(row->isExpanded(), c.opens);
        EXPECT_EQ(row->getExpander().getValue(), c.opens ? 1 : 0);
        EXPECT_EQ(view->getTreeState().isExpanded(row->getItemIndex()), c.opens);
        EXPECT_EQ(row->getChildContainer() != nullptr, c.opens);
        EXPECT_EQ(view->getPendingExpandIndex() == row->getItemIndex(), c.pending);
        if (c.pending) {
            EXPECT_GE(view->getPendingExpandDeadline(), before + 0.3);
            EXPECT_LE(view->getPendingExpandDeadline(), ZRSystem::getTime() + 0.3);
        }
        // Closing it again forgets the wait.
        row->setExpandedInternal(false, false);
        EXPECT_FALSE(row->isExpanded());
        EXPECT_FALSE(view->getTreeState().isExpanded(row->getItemIndex()));
        EXPECT_FALSE(view->getPendingExpandIndex().isValid());
        frames();
    }
}

// A row sliding in shows the bottom of its content: the header moves up
// by what the slot cuts off, the spacing included once.
TEST_F(TreeRowLayout, ASlidingRowMovesItsHeaderUpByWhatItsSlotCutsOff) {
    build(4);
    view->setRowAnimDuration(1.0);
    view->setRowAnimEasing(qk::Easing::Linear);
    view->setRowAnimEffect(RowAnimEffect::SlideFade);
    view->setEnableInsertAnim(true);
    source.insert(source.getRootIndex(), 3, 1);
    const ItemIndex inserted = source.at({3});
    view->validateList(); // the insert animation starts as the change is applied
    ASSERT_EQ(view->getRowAnims().size(), 1u);
    // One row runs for half the duration; frames move the clock by 0.1 s.
    const double start = context->renderTime + 0.1;
    for (double t : {0.0, 0.25}) {
        context->renderTime = start + t - 0.1;
        frames(1);
    }
    ZRVirtualTreeRow* row = view->getRowWidget(inserted);
    ASSERT_NE(row, nullptr);
    const int slot = row->clipHeight;
    ASSERT_EQ(slot, 12); // half of 20 + 4
    EXPECT_EQ(row->getRect().h, slot);
    EXPECT_EQ(row->getInnerRow().getRect().y, slot - 20 - 4);
    EXPECT_EQ(row->innerHeightWithGap(), slot);
    EXPECT_EQ(row->uncappedPrefHeightWithGap(), 24);
}

// A row's tree-state position names its own node once it has one and
// otherwise the node of the nearest expanded item above it.
TEST_F(TreeRowLayout, TreeStatePositionsNameTheNearestNodes) {
    build(0);
    view->setIndexExpanded(source.at({1}), true);
    frames();
    ListviewTreeState& state = view->getTreeState();
    struct Case {
        std::vector<int> path;
        bool ownNode;
        ItemIndex parent;
    };
    const std::vector<Case> cases = {
        {{1}, true, view->getRootIndex()},
        {{2}, false, view->getRootIndex()},
        {{1, 0}, false, source.at({1})},
        {{1, 2}, false, source.at({1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.path.size()) + " deep, row " + std::to_string(c.path.back()));
        ZRVirtualTreeRow* row = view->getRowWidget(indexAt(c.path));
        ASSERT_NE(row, nullptr);
        const ListviewTreeState::Position p = row->getTreeStatePosition();
        EXPECT_EQ(p.index, row->getItemIndex());
        EXPECT_EQ(!state.isNone(p.node), c.ownNode);
        if (c.ownNode) {
            EXPECT_EQ(p.node, state.findNode(row->getItemIndex()));
        }
        EXPECT_EQ(p.parentNode, state.findNode(c.parent));
    }
}

} // namespace
} // namespace zr::test
