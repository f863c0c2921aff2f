/*
 * Checks how property lists store, find and share their entries, and how a class's property set
 * sorts what is added to it. Adding a property to a list also changes the property itself: its
 * parent, index and depth are filled in. Since the members of a composite type are shared by all
 * composites of that type, the order in which lists are filled affects the results. The recursive
 * case builds a loop of composites by hand, and the last case copies a base class's set into a
 * derived one.
 */
#include "test_widget.h"

#include "zr/resource/property/widget_type_properties.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::PropWidget;
using test::PropWidgetProps;

// A composite whose items have the same sub-properties as itself.
struct Node {
    int size = 0;
};

TEST(ResourcePropertyList, TopLevelAddsAndLookups) {
    // These are local objects and not the shared ones, because the test gives them new ids,
    // positions and keywords.
    auto first = makeProperty("shared", &PropWidget::writeValue, &PropWidget::readValue);
    auto second = makeProperty("shared", &PropWidget::writeRatio, &PropWidget::readRatio);
    auto empty = makeProperty("", &PropWidget::writeFlag, &PropWidget::readFlag);
    // The id is separate from the keyword: both properties answer to "shared", but this one can
    // still be found by its own id.
    second.id = qk::ImmutableString("shared-double");
    PropertyList a;
    PropertyList b;
    b.add(empty);
    a.add(first);
    a.add(second);
    a.add(empty);
    b.add(first);

    EXPECT_EQ(first.depth, 1u);
    EXPECT_EQ(first.parent, nullptr);
    EXPECT_EQ(first.index, 1); // a top-level property carries its last position
    EXPECT_EQ(a.find(&first), 0);
    // b received the empty property first, so first sits at 0 in a and at 1 in b. The single
    // stored index can match just one of them, and find has to be right for both.
    EXPECT_EQ(b.find(&first), 1);
    EXPECT_EQ(a.getProp("shared"), &first); // the first added wins
    EXPECT_EQ(a.findById("shared-double"), 1);
    // The hash of an empty keyword is 0, and such a property can still be looked up.
    EXPECT_EQ(empty.keywordHash, 0u);
    EXPECT_EQ(a.getProp(""), &empty);
    EXPECT_EQ(a.getProp("missing"), nullptr);
    // A prefix is no match; the whole keyword has to agree.
    EXPECT_EQ(a.findByKeyword("shar"), -1);

    // Copies keep entries but not the owner; moves take both.
    a.isChildList = true;
    PropertyList copy(a);
    EXPECT_EQ(copy.count(), 3);
    EXPECT_TRUE(copy.isChildList);
    PropertyList moved(static_cast<PropertyList&&>(copy));
    EXPECT_EQ(moved.count(), 3);
    // The move resets the flag on the list it took from, while the plain copy before it left its
    // source's entries in place.
    EXPECT_FALSE(copy.isChildList);

    // Renaming refreshes the hash together with the keyword, as lookups would otherwise compare
    // against the old word. The id keeps the name given at creation.
    first.setKeywordInternal(qk::ImmutableString("renamed"));
    EXPECT_EQ(first.keywordHash, PropertyBase::hashKeyword("renamed"));
    EXPECT_EQ(first.id.view(), "shared");
}

TEST(ResourcePropertyList, SubPropertiesKeepTheirFirstParent) {
    PropWidgetProps& props = PropWidgetProps::get();
    PropertyList* rectSubs = props.rect.getSubProps();
    PropertyBase* w = rectSubs->getProp("w");
    ASSERT_NE(w, nullptr);
    // Whichever rectangle composite registered first stays the parent.
    ASSERT_NE(w->parent, nullptr);
    EXPECT_EQ(w->parent->kind, PropertyKind::Multi);
    EXPECT_EQ(w->index, 2);
    EXPECT_EQ(rectSubs->find(w), 2); // answered from the stored index

    // The same vector members serve two parents.
    PropertyList* transformSubs = props.transform.getSubProps();
    auto* translate = static_cast<MultiPropertyBase*>(transformSubs->getProp("translate"));
    auto* center = static_cast<MultiPropertyBase*>(transformSubs->getProp("relative-center"));
    // Here translate is asked for its members before center. Since x keeps the first parent it was
    // attached to, the opposite order would make center the parent and break the check below.
    PropertyBase* x = translate->getSubProps()->getProp("x");
    EXPECT_EQ(center->getSubProps()->getProp("x"), x);
    EXPECT_EQ(x->parent, translate);
    // The stored index is right for both parents because the two lists hold the same members in
    // the same order.
    EXPECT_EQ(center->getSubProps()->find(x), 0);
    EXPECT_FALSE(x->directRead); // the vector is handed over by value
    EXPECT_TRUE(w->directRead);
}

TEST(ResourcePropertyList, RecursiveCompositesFindTheirSubPropertiesAbove) {
    // The value methods are stubs that do nothing, since this test looks only at the structure:
    // parents, depth and array marks.
    struct Outer : MultiPropertyBase {
        using MultiPropertyBase::MultiPropertyBase;
        void getString(const PropertyContext&, qk::ImmutableString&, bool) const override {}
        void getVariant(const PropertyContext&, ZRValue&, bool) const override {}
        bool setFromVariant(const PropertyContext&, const ZRValue&) const override { return false; }
        void clearValue(const PropertyContext&) const override {}
        bool isValueEmpty(const PropertyContext&) const override { return true; }
        int arraySize(const PropertyContext&) const override { return 1; }
        bool addArrayItem(const PropertyContext&) const override { return false; }
        bool getValueToBuffer(const PropertyContext&, void*, bool, bool) const override { return false; }
        void setValueFromBuffer(const PropertyContext&, const void*) const override {}
        bool treeWalkStart(const PropertyContext&, const PropertyContext*, int, TreeWalkOp, void*) const override {
            return false;
        }
        bool treeWalkAccess(void*, const PropertyContext*, int, TreeWalkOp, void*) const override { return false; }
        void* getImmediateTarget(void*, int) const override { return nullptr; }
    };
    Outer tree(qk::ImmutableString("tree"), false, false, false);
    Outer items(qk::ImmutableString("items"), false, true, false);
    Outer children(qk::ImmutableString("children"), false, true, false);
    auto size = makeSubProperty<const Node&>("size", &Node::size, "Node");
    // The order matters: items is placed under tree before the last add closes the loop, so its
    // place near the top is settled first.
    tree.subProps.add(items);
    items.subProps.add(size);
    items.subProps.add(children);
    children.subProps.add(items); // an item holds items again

    EXPECT_TRUE(items.topLevelArray);
    EXPECT_TRUE(children.inArray);
    // It is an array too, but it sits inside items, which is one already, so only items counts as
    // top level.
    EXPECT_FALSE(children.topLevelArray);
    EXPECT_TRUE(items.recursive);
    EXPECT_EQ(children.subProps.count(), 1); // the entry was appended all the same
    // Closing the loop does not push the depth up any further.
    EXPECT_EQ(children.depth, 2u);

    // A composite with an empty list of its own borrows the nearest one above.
    Outer leaf(qk::ImmutableString("leaf"), false, false, false);
    children.subProps.add(leaf);
    EXPECT_EQ(leaf.getSubProps(), &children.subProps);
    EXPECT_EQ(items.getSubProps(), &items.subProps);
}

TEST(ResourcePropertyList, ScaledDimensions) {
    // Attach the rect members to a parent without hints first, whichever
    // tests ran before this one.
    auto margin = makeProperty("margin", &PropWidget::writeRect, &PropWidget::readRect);
    ASSERT_NE(margin.getSubProps()->getProp("x"), nullptr);
    auto pad = makeProperty("padding", &PropWidget::writeRect, &PropWidget::readRect);
    pad.hints |= HintScaledDimension;
    PropertyBase* x = pad.getSubProps()->getProp("x");
    ASSERT_NE(x, nullptr);
    // The rect members keep the parent they were first attached to, which
    // carries no hint.
    EXPECT_FALSE(x->isScaledDimension());
    auto tooltip = makeProperty("tooltip", &PropWidget::writeText, &PropWidget::readText);
    EXPECT_FALSE(tooltip.isScaledDimension());
    tooltip.hints |= HintScaledDimension;
    // The hint counts on the property that carries it. For x above, the hint on pad had no effect,
    // because pad is not the parent x was attached to.
    EXPECT_TRUE(tooltip.isScaledDimension());
}

TEST(ResourcePropertyList, ClassPropertiesAndChildProperties) {
    PropWidgetProps& props = PropWidgetProps::get();
    auto lent = makeProperty("lent", &PropWidget::writeValue, &PropWidget::readValue);
    // This mark has to be set before the add, which goes by it to put the property among
    // childProps instead of ownProps.
    lent.isChild = true;
    WidgetTypeProperties base;
    base.valueKind = WidgetTypeProperties::Index;
    base.add(props.value);
    base.add(lent);
    WidgetTypeProperties derived(base);
    derived.add(props.text);
    // One property comes from the copied base and one from the add: value at 0, then text. The
    // lent one is not counted here.
    EXPECT_EQ(derived.ownProps.count(), 2);
    EXPECT_EQ(derived.ownProps.get(0), &props.value); // base class properties first
    EXPECT_EQ(derived.childProps.getProp("lent"), &lent);
    EXPECT_TRUE(derived.childProps.isChildList);
    EXPECT_EQ(derived.valueKind, WidgetTypeProperties::Index);

    InflateTargetBase menu("menu", "popup-menu", "Menu", "");
    derived.add(menu);
    // Targets are found by the second name, "popup-menu"; the first one, "menu", finds nothing.
    EXPECT_EQ(derived.inflateTargets.getTarget("popup-menu"), &menu);
    EXPECT_EQ(derived.inflateTargets.getTarget("menu"), nullptr);
}

} // namespace
} // namespace zr
