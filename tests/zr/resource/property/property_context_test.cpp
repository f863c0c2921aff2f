/*
 * Checks how a PropertyContext moves between a composite and its members and which immediate
 * target it carries along. The fixture pairs a fresh widget with property objects shared through
 * PropWidgetProps::get(). Contexts are built on the widget or on a bare rectangle, stepped to
 * child, parent or sibling, and finally handed to directAccess with different operations.
 */
#include "test_widget.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::PropWidget;
using test::PropWidgetProps;

struct ResourcePropertyContext : ::testing::Test {
    PropWidget widget;
    PropWidgetProps& props = PropWidgetProps::get();
    PropertyBase* member(MultiPropertyBase& composite, const char* keyword) {
        return composite.getSubProps()->getProp(keyword);
    }
};

TEST_F(ResourcePropertyContext, SteppingInAndOut) {
    PropertyBase* h = member(props.rect, "h");
    PropertyContext top(&widget, &props.rect, 0);
    EXPECT_EQ(top.targetType, PropertyContext::Object);
    EXPECT_EQ(top.getWidget(), nullptr);

    PropertyContext child = top.getChildContext(h, 3);
    EXPECT_EQ(child.property, h);
    EXPECT_EQ(child.parentProperty, &props.rect);
    EXPECT_EQ(child.arrayIdx, 3);
    EXPECT_EQ(child.immediateTarget, props.rect.getImmediateTarget(&widget, 0)); // none for a class's property
    EXPECT_TRUE(child.isSibling(member(props.rect, "w")));
    EXPECT_FALSE(child.isSibling(&props.value));
    EXPECT_FALSE(child.isDeepNested());

    PropertyContext back = child.getParentContext();
    EXPECT_EQ(back.property, &props.rect);
    EXPECT_EQ(back.parentProperty, nullptr);
    EXPECT_EQ(back.arrayIdx, 0);
    EXPECT_EQ(back.immediateTarget, nullptr);

    // A sibling context keeps the parent but takes its own array index, so the 3 of the child does
    // not carry over.
    PropertyContext sideways = child.getSiblingContext(member(props.rect, "w"), 1);
    EXPECT_EQ(sideways.parentProperty, &props.rect);
    EXPECT_EQ(sideways.arrayIdx, 1);

    // The member is given without its parent, so the context cannot tell which composite it
    // belongs to and reports itself as deeply nested.
    PropertyContext lost(&widget, h, 0);
    EXPECT_TRUE(lost.isDeepNested());
    EXPECT_TRUE(PropertyContext(&widget, &props.value, 0).isSibling(&props.text)); // both top level
    EXPECT_FALSE(PropertyContext(&widget, &props.value, 0).isSibling(h));
}

TEST_F(ResourcePropertyContext, ImmediateTargetsThroughDataMembers) {
    // Starting from the composite's own value, members are reached in place.
    qk::RectT<int> rect(1, 2, 3, 4);
    PropertyBase* y = member(props.rect, "y");
    PropertyContext c(static_cast<void*>(&rect), &props.rect, 0);
    // The target is set by hand, since this constructor does not know that the pointer is the
    // composite's own value. The step to y then starts from it.
    c.immediateTarget = &rect;
    PropertyContext yCtx = c.getChildContext(y, 0);
    EXPECT_EQ(yCtx.immediateTarget, props.rect.getImmediateTarget(&rect, 0));

    PropertyContext direct(static_cast<void*>(&rect), nullptr, 0);
    direct.setToChild(y, 0); // from an empty context the target is the value itself
    EXPECT_EQ(direct.immediateTarget, &rect);
    // y is the second of the numbers 1, 2, 3, 4, so reading it through the rectangle gives 2.
    EXPECT_EQ(y->getString(direct, false).toString(), "2");

    // From an empty context, a property without direct reads gets no target
    // and a parent set before stays.
    PropertyContext empty(&widget, nullptr, 0);
    empty.parentProperty = &props.transform;
    PropertyBase* scale = member(props.transform, "scale");
    // The flag sits on a property object that other tests share, so it is switched off just for
    // the one step and put back before the checks.
    scale->directRead = 0;
    empty.setToChild(scale, 0);
    scale->directRead = 1;
    EXPECT_EQ(empty.immediateTarget, nullptr);
    EXPECT_EQ(empty.parentProperty, &props.transform);
}

TEST_F(ResourcePropertyContext, WalkDriverRules) {
    PropertyContext none;
    int size = 0;
    // An empty context with an operation value of 9 must fail without touching the widget.
    EXPECT_FALSE(props.value.directAccess(none, PropertyBase::TreeWalkOp(9), &size));
    PropertyContext c(&widget, &props.value, 0);
    EXPECT_TRUE(props.value.directAccess(c, PropertyBase::ArraySize, &size));
    EXPECT_EQ(size, 1);
    ZRValue text(qk::ImmutableString("12"));
    EXPECT_FALSE(props.value.directAccess(c, PropertyBase::SetFromVariant, &text)); // text is no number
    ZRValue out;
    widget.value = 5;
    EXPECT_TRUE(props.value.directAccess(c, PropertyBase::GetVariant, &out));
    EXPECT_EQ(out.getInt(), 5);
}

} // namespace
} // namespace zr
