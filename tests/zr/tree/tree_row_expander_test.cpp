/*
 * Checks the visibility of a tree row's expander against its item's children, item flags and the
 * view's tree options. One test edits the source under rows that are already built; the other
 * rebinds the same four items under different options. Both change the source or view first and
 * run frames before reading the row widgets.
 */
#include "tree_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using TreeRowExpander = TreeViewFixture;

// A reused row's expander follows whether its item has children now: a
// leaf that gains a child shows one, a parent that loses its last child
// hides it, and the rows keep their widgets.
TEST_F(TreeRowExpander, AReusedRowFollowsTheChildrenOfItsItem) {
    fill(10);
    source.add(source.find(idOf({4})), 400, "c");
    bind();
    frames();
    ZRVirtualTreeRow* leaf = view->getRowWidget(indexAt({2}));
    ZRVirtualTreeRow* parent = view->getRowWidget(indexAt({4}));
    ASSERT_EQ(leaf->getExpander().getVisibility(), Visibility::Invisible);
    ASSERT_EQ(parent->getExpander().getVisibility(), Visibility::Visible);
    // Insert takes a position and a count, remove a first and last position, so 0, 0 takes away
    // item 4's single child.
    source.insert(indexAt({2}), 0, 1);
    source.remove(indexAt({4}), 0, 0);
    frames();
    // The same widgets must still serve both items, otherwise the checks below would pass on
    // freshly built rows and say nothing about reuse.
    ASSERT_EQ(view->getRowWidget(indexAt({2})), leaf);
    ASSERT_EQ(view->getRowWidget(indexAt({4})), parent);
    EXPECT_EQ(leaf->getExpander().getVisibility(), Visibility::Visible);
    EXPECT_EQ(parent->getExpander().getVisibility(), Visibility::Invisible);
}

// Which rows show an expander when they are built.
TEST_F(TreeRowExpander, ShowsForChildrenOrUnknownChildren) {
    fill(4);
    source.add(source.find(idOf({0})), 100, "c");
    source.find(idOf({1}))->flags = ItemFlags::ChildrenUnknown;
    source.find(idOf({2}))->flags = ItemFlags::MayHaveChildren;
    struct Case {
        const char* what;
        bool tree;
        ExpanderIndent indent;
        bool whenUnknown;
        Visibility parent, unknown, mayHave, leaf;
    };
    const Visibility on = Visibility::Visible, off = Visibility::Invisible, gone = Visibility::Gone;
    const Case cases[] = {
        {"children only", true, ExpanderIndent::All, false, on, off, off, off},
        {"unknown children too", true, ExpanderIndent::All, true, on, on, off, off},
        {"branch indent", true, ExpanderIndent::Branch, true, on, on, off, off},
        {"no indent: none", true, ExpanderIndent::None, true, gone, gone, gone, gone},
        {"a flat list: none", false, ExpanderIndent::All, true, off, off, off, off},
    };
    for (const Case& c : cases) {
        // One frame without a source separates the cases, so the options change before the items
        // are bound again.
        view->setSource(nullptr, ItemIndex::kInvalidIndex, nullptr);
        frames(1);
        view->setIsTree(c.tree);
        view->setExpanderIndent(c.indent);
        view->setShowExpanderWhenUnknown(c.whenUnknown);
        bind();
        frames();
        // Ordered by row number: row 0 has a child, rows 1 and 2 carry only a flag, row 3 is a
        // plain leaf.
        const Visibility want[] = {c.parent, c.unknown, c.mayHave, c.leaf};
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(view->getRowWidget(indexAt({r}))->getExpander().getVisibility(), want[r]) << c.what << ", row " << r;
    }
}

} // namespace
} // namespace zr::test
