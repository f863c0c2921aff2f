/*
 * Builds small trees, attaches the view and checks how its row widgets follow the source: which
 * top-level row the value reports, which items are open, which row a point hits, and how spacing
 * and indent come out. Most tests change the source or view, let it settle or validate, and then
 * look widgets up by path. Expansion is tested through single items, depth-limited recursion, the
 * expand button and the current focus. One test swaps in a source without columns.
 */
#include "list_view_fixture.h"

// Structure of a list view: values, roots, expansion of subtrees, hits on
// separators and rows.

namespace zr::test {
namespace {

using ListViewTreeTest = ListViewFixture;

TEST_F(ListViewTreeTest, ValueIsTheTopLevelRowOfTheSelection) {
    build(4, 2, 3);
    attach(true);
    EXPECT_EQ(view->getValue(), -1);
    view->setValue(2);
    EXPECT_EQ(view->getValue(), 2);
    // Puts the focus on a nested item directly through the selection. setValue could not do this,
    // as it takes a top-level row number.
    view->getSelection().setFocusIndex(src.at({1, 2}), ItemSelectionSource::SelectOperation::Set, ItemSelectReason(0),
                                       false);
    EXPECT_EQ(view->getValue(), 1) << "an item two levels down reports its top-level ancestor";
    view->setValue(-1);
    EXPECT_FALSE(focus().isValid());
    EXPECT_EQ(view->getValue(), -1);
}

TEST_F(ListViewTreeTest, RecursiveExpandAndCollapseByDepth) {
    TreeSource::Node* a = src.add(&src.root, 1);
    TreeSource::Node* b = src.add(a, 2);
    // Gives the middle item a child of its own, so there are two levels that can be opened and a
    // depth limit makes a visible difference.
    src.add(b, 3);
    src.add(&src.root, 4);
    attach(true);
    ZRSubtreeLayout* top = subtree({0});
    top->expandRecursive(false, 1, false);
    EXPECT_TRUE(top->isExpanded());
    EXPECT_FALSE(subtree({0, 0})->isExpanded()) << "depth 1 leaves the children as they were";
    // A depth of -1 sets no limit, so the child left closed by the depth 1 call is opened now.
    top->expandRecursive(false, -1, false);
    EXPECT_TRUE(subtree({0, 0})->isExpanded());
    top->expandRecursive(false, 0, true);
    EXPECT_FALSE(top->isExpanded());
    EXPECT_FALSE(subtree({0, 0})->isExpanded()) << "depth 0 with collapse closes everything below";
    view->expandAllRecursive(false);
    EXPECT_TRUE(subtree({0, 0})->isExpanded());
    view->collapseAllRecursive(false);
    EXPECT_FALSE(top->isExpanded());
}

TEST_F(ListViewTreeTest, ChildrenAllHiddenLeaveTheContentGone) {
    TreeSource::Node* a = src.add(&src.root, 1);
    // Both children are hidden, so opening the item leaves nothing to show. The content stays
    // Gone, but the button still reports the item as open and remains visible.
    src.add(a, 2)->flags = ItemFlags::Hidden;
    src.add(a, 3)->flags = ItemFlags::Hidden;
    attach(true);
    ZRSubtreeLayout* s = subtree({0});
    s->setExpanded(true, false);
    EXPECT_EQ(s->getContent()->getVisibility(), Visibility::Gone);
    EXPECT_EQ(s->getWrapper()->getExpandButton()->getValue(), 1);
    EXPECT_EQ(s->getWrapper()->getExpandButton()->getVisibility(), Visibility::Visible);
}

TEST_F(ListViewTreeTest, ExpansionSurvivesARebuild) {
    build(3, 3, 2);
    attach(true);
    subtree({1})->setExpanded(true, false);
    // Forces the rows to be built again. They are looked up by path afterwards instead of through
    // pointers from before.
    view->invalidateList();
    settle();
    EXPECT_TRUE(subtree({1})->isExpanded());
    EXPECT_FALSE(subtree({0})->isExpanded());
}

TEST_F(ListViewTreeTest, ExpandNewItemsOpensInsertedItemsButNotRememberedOnes) {
    build(2, 2, 2);
    attach(true);
    // Opening and closing the item once leaves a record of it as closed, which must win over
    // expandNewItems in the rebuild below.
    subtree({0})->setExpanded(true, false);
    subtree({0})->setExpanded(false, false); // remembered as collapsed
    view->expandNewItems = true;
    src.insert(src.getRootIndex(), 2, 1);
    // The new item arrives without children and gets them in a second insert. It must still count
    // as new and be open once the list is validated.
    src.insert(src.at({2}), 0, 2);
    view->validateList();
    ZRSubtreeLayout* fresh = subtree({2});
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isExpanded());
    view->invalidateList();
    settle();
    EXPECT_FALSE(subtree({0})->isExpanded());
}

TEST_F(ListViewTreeTest, RemovingTheRootOverrideFallsBackToTheSourceRoot) {
    build(3, 2, 2);
    attach(true);
    view->setRootIndexOverride(src.at({1}), false);
    settle();
    // The two children of item 1 are the top level while the override is in place.
    EXPECT_EQ(view->getNumChildItemsTopLevel(), 2);
    src.remove(src.getRootIndex(), 1, 1);
    settle();
    EXPECT_EQ(view->getRootIndex(), src.getRootIndex());
    EXPECT_EQ(compareAll(), "");
}

TEST_F(ListViewTreeTest, SeparatorHitsMoveToTheNeighbourRow) {
    build(3);
    src.find(src.at({1}).id)->flags = ItemFlags::Separator;
    attach();
    const qk::RectT<int> sep = subtree({1})->getRectInAncestor(view, false);
    ASSERT_GT(sep.h, 0);
    // One pixel below the separator's top belongs to the row above, and one pixel above its bottom
    // to the row below.
    ZRWidget* upper = view->getWidgetAt({sep.x + 5, sep.y + 1}, true, nullptr);
    ZRWidget* lower = view->getWidgetAt({sep.x + 5, sep.y + sep.h - 1}, true, nullptr);
    EXPECT_EQ(view->findItemIndexOfChild(upper), src.at({0}));
    EXPECT_EQ(view->findItemIndexOfChild(lower), src.at({2}));
}

TEST_F(ListViewTreeTest, GapsBetweenRowsBelongToARow) {
    build(3);
    attach();
    const qk::RectT<int> a = subtree({0})->getRectInAncestor(view, false);
    const qk::RectT<int> b = subtree({1})->getRectInAncestor(view, false);
    ASSERT_GT(b.y, a.y + a.h) << "rows are spaced";
    // Walks every pixel from the first one below row 0 to the last one above row 1. Either row is
    // accepted, so the dividing point is left open.
    for (int y = a.y + a.h; y < b.y; ++y) {
        const ItemIndex hit = view->findItemIndexOfChild(view->getWidgetAt({a.x + 5, y}, true, nullptr));
        EXPECT_TRUE(hit == src.at({0}) || hit == src.at({1})) << "at " << y;
    }
}

TEST_F(ListViewTreeTest, TheExpandButtonOpensAndClosesItsItem) {
    build(2, 1, 2);
    attach(true);
    ZRToggleButton* b = subtree({0})->getWrapper()->getExpandButton();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->getVisibility(), Visibility::Visible);
    EXPECT_EQ(subtree({1})->getWrapper()->getExpandButton()->getVisibility(), Visibility::Invisible)
        << "a leaf keeps the button's space";
    // What the button sends when the user toggles it.
    auto press = [&] {
        // The event carries just a type and a target, so the new state has to be in the button
        // before the event is sent.
        b->setValue(b->getValue() != 0 ? 0 : 1);
        WidgetEvent changed(EventType::Changed);
        changed.target = b;
        b->invokeEvent(changed);
        settle();
    };
    press();
    EXPECT_TRUE(subtree({0})->isExpanded());
    EXPECT_EQ(subtree({0})->getContent()->getChildCount(), 2);
    press();
    EXPECT_FALSE(subtree({0})->isExpanded());
}

TEST_F(ListViewTreeTest, RowSpacingReachesNestedRows) {
    build(2, 1, 3);
    attach(true);
    subtree({0})->setExpanded(true, false);
    view->setRowSpacing(8);
    settle();
    // Both rows are measured in the view's coordinates, because an item and its first child sit in
    // different parents and their own positions cannot be compared.
    auto gap = [&](ZRSubtreeLayout* a, ZRSubtreeLayout* b) {
        const qk::RectT<int> ra = a->getRow()->getRectInAncestor(view, false);
        const qk::RectT<int> rb = b->getRow()->getRectInAncestor(view, false);
        return rb.y - (ra.y + ra.h);
    };
    EXPECT_EQ(gap(subtree({0, 0}), subtree({0, 1})), 8) << "between children";
    EXPECT_EQ(gap(subtree({0}), subtree({0, 0})), 8) << "between an item and its first child";
    EXPECT_EQ(subtree({0})->getWrapper()->getCalculatedSpacing(), 0) << "the cells keep their own spacing";
}

// A source whose items have no cells at all.
class NoColumns : public TreeSource {
public:
    // With no columns there are no cells to create; items and structure work as in the base class.
    int getNumColumns() override { return 0; }
};

TEST_F(ListViewTreeTest, ASourceWithoutColumnsStillGetsARowPerItem) {
    NoColumns none;
    for (int i = 0; i < 3; ++i) none.add(&none.root, i);
    view->setSource(&none, &cells);
    settle();
    ASSERT_EQ(view->getRowLayout()->getChildCount(), 3);
    for (ZRSubtreeLayout* s = view->getFirstSubtreeWidget(); s != nullptr; s = s->getNextSiblingTree()) {
        EXPECT_EQ(s->getWrapper()->getChildCount(), 0) << "an empty wrapper";
        EXPECT_EQ(s->getRow()->getChildCount(), 1);
    }
    // The source is a local of this test, so the view has to let go of it before it is destroyed.
    // An empty view then has no rows, a value of -1 and nothing to select.
    view->setSource(nullptr);
    settle();
    EXPECT_EQ(view->getRowLayout()->getChildCount(), 0);
    EXPECT_EQ(view->getValue(), -1);
    EXPECT_FALSE(view->selectFirstIndex(ItemSelectReason(0)));
}

// Without first-level indent one level is taken off, so level 2 gets one unit. Level 0 stays at 0
// and does not turn negative.
TEST_F(ListViewTreeTest, IndentPerLevel) {
    const int unit = view->dimConv().scaleInt(14);
    EXPECT_EQ(view->getLevelIndentPx(2), 2 * unit);
    view->setIndentFirstLevel(false);
    EXPECT_EQ(view->getLevelIndentPx(2), unit);
    EXPECT_EQ(view->getLevelIndentPx(0), 0);
}

TEST_F(ListViewTreeTest, ExpandToSelectedRevealsADeepFocus) {
    TreeSource::Node* a = src.add(&src.root, 1);
    TreeSource::Node* b = src.add(a, 2);
    src.add(b, 3);
    src.add(&src.root, 4);
    attach(true);
    // Focusing an item does not open its ancestors, so a deep focus can exist without a row widget
    // until expandToSelected opens the path to it.
    view->getSelection().setFocusIndex(src.at({0, 0, 0}), ItemSelectionSource::SelectOperation::Set,
                                       ItemSelectReason(0), false);
    EXPECT_EQ(view->getFocusedSubtreeWidget(), nullptr) << "its ancestors were never expanded";
    view->expandToSelected(false, 0, false);
    EXPECT_TRUE(subtree({0})->isExpanded());
    EXPECT_TRUE(subtree({0, 0})->isExpanded());
    ASSERT_NE(view->getFocusedSubtreeWidget(), nullptr);
    EXPECT_EQ(view->getFocusedSubtreeWidget()->index, src.at({0, 0, 0}));
}

} // namespace
} // namespace zr::test
