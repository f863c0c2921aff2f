/*
 * Checks how an index moves through a small tree and how a source looks rows up. Walks go in
 * pre-order, parent before children, and can wrap at the ends; a second family of walks passes
 * over rows the user cannot act on. Ancestry, depth and order are worked out from the parents of
 * an index. A last test covers how a string item keeps its check kind in the row flags.
 */
#include "tree_source.h"
#include "zr/model/string_item.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::TreeSource;

// A (children A0, A1 (child A10)), B, C (flags set per test).
class ItemIndexTest : public ::testing::Test {
protected:
    // The numbers serve as both ids and tags, and the texts are what the prefix search looks at. A
    // test names a row by its path, so {0, 1, 0} is A10.
    void SetUp() override {
        a = src.add(&src.root, 1, "Alpha");
        src.add(a, 10, "a0");
        auto* a1 = src.add(a, 11, "a1");
        src.add(a1, 110, "a10");
        b = src.add(&src.root, 2, "ABC");
        c = src.add(&src.root, 3, "a");
    }
    // Kept so that tests can change the flags of these rows directly.
    TreeSource src;
    TreeSource::Node* a = nullptr;
    TreeSource::Node* b = nullptr;
    TreeSource::Node* c = nullptr;
};

TEST_F(ItemIndexTest, PreOrderWalksVisitEveryRowAndWrapOnRequest) {
    std::vector<ItemIndex> order = {src.at({0}), src.at({0, 0}), src.at({0, 1}), src.at({0, 1, 0}), src.at({1}),
                                    src.at({2})};
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        // Checks both directions on the same pair, so a step forward and a step back must undo
        // each other.
        EXPECT_EQ(order[i].getNextPreOrder(false), order[i + 1]) << i;
        EXPECT_EQ(order[i + 1].getPrevPreOrder(false), order[i]) << i;
    }
    EXPECT_FALSE(order.back().getNextPreOrder(false).isValid());
    EXPECT_EQ(order.back().getNextPreOrder(true), order.front());
    EXPECT_FALSE(order.front().getPrevPreOrder(false).isValid());
    EXPECT_EQ(order.front().getPrevPreOrder(true), order.back());
    EXPECT_EQ(src.at({0}).getLastDescendantPreOrder(), src.at({0, 1, 0}));
    EXPECT_FALSE(src.at({1}).getLastDescendantPreOrder().isValid()) << "a leaf has no last descendant";
}

TEST_F(ItemIndexTest, OneRowSourceWrapsOntoItselfButHasNoOtherInteractableRow) {
    TreeSource one;
    one.add(&one.root, 1);
    const ItemIndex row = one.at({0});
    EXPECT_EQ(row.getNextPreOrder(true), row);
    // The plain walk may come back to its start, but the interactable one then reports that there
    // is no other row.
    EXPECT_FALSE(row.getNextInteractablePreOrder(true).isValid());
}

TEST_F(ItemIndexTest, InteractableWalksSkipSeparatorsDisabledAndHiddenRows) {
    b->flags = ItemFlags::Separator;
    c->flags = ItemFlags::Hidden;
    // With these flags A, A1 and A10 are the rows left to act on.
    src.root.children[0]->children[0]->flags = ItemFlags::Disabled;
    EXPECT_EQ(src.at({0}).getNextInteractablePreOrder(false), src.at({0, 1}));
    // From A10 the walk passes B and C, wraps to the top and stops at A. Without wrapping it finds
    // nothing.
    EXPECT_EQ(src.at({0, 1, 0}).getNextInteractablePreOrder(true), src.at({0}));
    EXPECT_FALSE(src.at({0, 1, 0}).getNextInteractablePreOrder(false).isValid());
    EXPECT_EQ(src.at({0}).getPrevInteractablePreOrder(true), src.at({0, 1, 0}));
    // This one looks at siblings alone: B and C are both skipped, and A1 does not count because it
    // is a child.
    EXPECT_EQ(src.at({0}).getNextInteractable(), ItemIndex::kInvalidIndex);
    EXPECT_EQ(src.at({0}).getFirstInteractableChild(), src.at({0, 1}));
    EXPECT_EQ(src.getRootIndex().getLastInteractableChild(), src.at({0}));
}

TEST_F(ItemIndexTest, AncestryDepthAndOrder) {
    const ItemIndex root = src.getRootIndex();
    const ItemIndex a10 = src.at({0, 1, 0});
    EXPECT_EQ(src.getDepth(root), 0);
    EXPECT_EQ(src.getDepth(src.at({1})), 1);
    EXPECT_EQ(src.getDepth(a10), 3);
    EXPECT_EQ(src.getDepth(ItemIndex::kInvalidIndex), -1);
    // The root is not a row of itself, so there is no row number to give.
    EXPECT_EQ(root.getRowInRoot(), -1);
    EXPECT_EQ(a10.getRowInRoot(), 0);
    // Gives the ancestor's direct child that holds the index, here A1 on the way from A to A10.
    // With the roles swapped there is none.
    EXPECT_EQ(a10.getRowInAncestor(src.at({0})), src.at({0, 1}));
    EXPECT_FALSE(src.at({0}).getRowInAncestor(a10).isValid());
    EXPECT_TRUE(src.isAncestor(src.at({0}), a10));
    EXPECT_FALSE(src.isAncestor(a10, a10));

    ItemIndex x = a10;
    ItemIndex y = src.at({0, 0});
    // Besides returning the common ancestor, the call moves x and y up to the ancestor's direct
    // children. A10 becomes A1 and A0 stays, so the two can be compared as siblings.
    EXPECT_EQ(ItemIndex::lowestCommonAncestorOut(x, y), src.at({0}));
    EXPECT_EQ(x, src.at({0, 1}));
    EXPECT_EQ(y, src.at({0, 0}));

    struct Case {
        ItemIndex first, second;
        bool after;
    };
    const Case cases[] = {
        {src.at({0, 0}), src.at({0}), true},   // a child after its parent
        {src.at({0}), src.at({0, 0}), false},  // a parent not after its child
        {src.at({1}), src.at({1}), false},     // nothing after itself
        {src.at({2}), a10, true},              // across branches
        {a10, src.at({1}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.first.comesAfter(c.second), c.after);

    TreeSource other;
    other.add(&other.root, 1);
    // Indexes from two sources share no ancestor, even though their paths are equal.
    EXPECT_FALSE(ItemIndex::lowestCommonAncestor(src.at({0}), other.at({0})).isValid());
}

TEST_F(ItemIndexTest, SearchesByTextIdAndTag) {
    // "Alpha" differs at its second letter and "a" is shorter than the search text, which leaves
    // "ABC". An empty text is a prefix of anything and finds the first row.
    EXPECT_EQ(src.findFirstMatch("ab"), src.at({1})) << "folded prefix, and a one-letter text is too short";
    EXPECT_EQ(src.findFirstMatch("AL"), src.at({0}));
    EXPECT_EQ(src.findFirstMatch(""), src.at({0}));
    EXPECT_FALSE(src.findFirstMatch("a10").isValid()) << "only top-level rows";
    EXPECT_EQ(src.findIndexByID(ZRID(3)), src.at({2}));
    // The second argument is the parent whose children are searched; without it they are the
    // root's.
    EXPECT_EQ(src.findIndexByID(ZRID(11), src.at({0})), src.at({0, 1}));
    EXPECT_FALSE(src.findIndexByID(ZRID(110)).isValid()) << "children only, not deeper";
    ZRValue tag;
    tag.setInt(2);
    EXPECT_EQ(src.findIndexByTag(tag), src.at({1}));
    // 2.0 equals the stored 2 as a number but is a different kind of value, so it finds nothing.
    tag.setDouble(2.0);
    EXPECT_FALSE(src.findIndexByTag(tag).isValid()) << "kinds must match";
    EXPECT_FALSE(src.findIndexByTag(ZRValue()).isValid());
    EXPECT_EQ(src.getString(1), qk::ImmutableString("ABC"));
    EXPECT_EQ(src.getString(9), qk::ImmutableString());
}

TEST_F(ItemIndexTest, DefaultsAndIndexIdentity) {
    ColumnParameters params;
    params.name = qk::ImmutableString("old");
    params.flags = 0xF;
    // The qualified name calls the base class version even if the test source overrides it. The
    // name and flags set above must be overwritten: column 0 gets Expand and column 1 no flags.
    src.ItemSource::getColumnParams(0, params);
    EXPECT_EQ(params.name, qk::ImmutableString());
    EXPECT_EQ(params.flags, uint32_t(ColumnParameters::Expand));
    src.ItemSource::getColumnParams(1, params);
    EXPECT_EQ(params.flags, 0u);
    params.setReadOnly(true);
    params.setHidden(true);
    params.setHidden(false);
    EXPECT_EQ(params.flags, uint32_t(ColumnParameters::ReadOnly));

    ItemIndex i = src.at({0});
    ItemIndex j = i;
    // The extra field takes part in equality, so the same row with a different extra is another
    // index.
    j.extra = 1;
    EXPECT_FALSE(i == j);
    EXPECT_FALSE(src.getRootIndex().getPrevPreOrder(false).isValid());
    EXPECT_FALSE(ItemIndex::kInvalidIndex.getNextPreOrder(true).isValid());
    EXPECT_FALSE(src.empty());
    TreeSource none;
    EXPECT_TRUE(none.empty());
    // A source without rows is not reported as empty once its root says it may have children.
    none.root.flags = ItemFlags::MayHaveChildren;
    EXPECT_FALSE(none.empty());
    EXPECT_EQ(i.getInputIndex(true), i);
    EXPECT_TRUE(i.maybeHasChildren());
    EXPECT_FALSE(src.at({1}).maybeHasChildren());
}

} // namespace
} // namespace zr

namespace zr {
namespace {

TEST(StringItemFlags, CheckKindsMapOntoTheRowFlagBits) {
    struct Case {
        ItemCheckKind kind;
        uint32_t bits;
    };
    const Case cases[] = {{ItemCheckKind::None, 0},
                          {ItemCheckKind::Checkmark, ItemFlags::Checkable},
                          {ItemCheckKind::Radio, ItemFlags::Checkable | ItemFlags::Radio}};
    for (const Case& c : cases) {
        // Starts with all the bits set, so a kind must also clear what it does not use: None
        // removes both bits and Checkmark removes Radio.
        StringItem item(qk::ImmutableString("x"), 0, ItemFlags::Checkable | ItemFlags::Radio | ItemFlags::Checked);
        item.setCheckKind(c.kind);
        EXPECT_EQ(item.flags & (ItemFlags::Checkable | ItemFlags::Radio), c.bits);
        EXPECT_EQ(item.getCheckKind(), c.kind);
        EXPECT_TRUE(item.getFlag(StringItem::Checked)) << "other bits stay";
    }
    StringItem radioOnly(qk::ImmutableString("y"), 0, ItemFlags::Radio);
    EXPECT_EQ(radioOnly.getCheckKind(), ItemCheckKind::None) << "no mark without the checkable bit";
}

} // namespace
} // namespace zr
