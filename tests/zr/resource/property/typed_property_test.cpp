/*
 * Checks how a property turns the calls of its untyped base into typed reads and writes of an
 * object. The fixture pairs a fresh widget with the shared properties, and a context made from
 * both goes into each access. The tests cover the ways in and out: text, variants, raw buffers,
 * the mapped values behind directAccess, and walks through nested composites. Writes to a member
 * of a composite are followed back to the widget, where the tests look at the stored result.
 */
#include "test_widget.h"

#include <gtest/gtest.h>

#include <string>

namespace zr {
namespace {

using test::PropWidget;
using test::PropWidgetProps;

// GoogleTest makes the fixture anew for each test, so widget starts from its defaults, while props
// refers to the one shared set and keeps what a test changes in it.
struct TypedProperty : ::testing::Test {
    PropertyContext ctx(const PropertyBase& property) { return PropertyContext(&widget, &property, 0); }
    // The false asks for the stored value rather than the effective one.
    std::string text(const PropertyBase& property) { return property.getString(ctx(property), false).toString(); }
    bool set(const PropertyBase& property, const ZRValue& value) { return property.setFromVariant(ctx(property), value); }
    static ZRValue str(const char* s) { return ZRValue(qk::ImmutableString(s)); }
    // The type inside the value matters as well as the number: whether a property accepts an input
    // depends on it, so doubles, ints and strings have makers of their own.
    static ZRValue num(double d) {
        ZRValue v;
        v.setDouble(d);
        return v;
    }
    static ZRValue integer(int i) {
        ZRValue v;
        v.setInt(i);
        return v;
    }

    PropWidget widget;
    PropWidgetProps& props = PropWidgetProps::get();
};

TEST_F(TypedProperty, KindsAndTypeQueries) {
    EXPECT_EQ(props.value.kind, PropertyKind::Int);
    EXPECT_EQ(props.small.kind, PropertyKind::Int);
    EXPECT_EQ(props.opacity.kind, PropertyKind::Float);
    EXPECT_EQ(props.id.kind, PropertyKind::Id);
    EXPECT_EQ(props.text.kind, PropertyKind::String);
    EXPECT_EQ(props.color.kind, PropertyKind::Color);
    EXPECT_EQ(props.align.kind, PropertyKind::Enum);
    EXPECT_EQ(props.gravity.kind, PropertyKind::Flags);
    EXPECT_EQ(props.lp.kind, PropertyKind::Multi);
    // The level is the depth in the class hierarchy, counted from 0. Flags build on the enum
    // property, which is why gravity lies one level deeper than align.
    EXPECT_EQ(props.value.typeLevel(), 4);
    EXPECT_EQ(props.align.typeLevel(), 5);
    EXPECT_EQ(props.gravity.typeLevel(), 6);
    EXPECT_EQ(props.lp.typeLevel(), 4);
    EXPECT_STREQ(props.value.className(), "ZROBJECT_TEMPLATE(PropertyDetailT<SetFuncT, GetFuncT, ParentReturnT>)");
    // Level 4 means five classes from the base down, which is just the room given here. A deeper
    // property such as gravity would need a longer array.
    const char* names[5] = {};
    props.value.classNameList(names);
    EXPECT_STREQ(names[2], "ZROBJECT_TEMPLATE(PropertyMappedT<MappedT>)");
    EXPECT_STREQ(names[3], "ZROBJECT_TEMPLATE(PropertyT<ValueT>)");
    EXPECT_TRUE(props.gravity.isOfTypeId(FlagsPropertyBase::staticTypeId()));
    EXPECT_FALSE(props.align.isOfTypeId(FlagsPropertyBase::staticTypeId()));
    EXPECT_TRUE(props.lp.isOfTypeId(MultiPropertyBase::staticTypeId()));
    EXPECT_EQ(propertyKindWord(PropertyKind::Multi), "Multi");
    // The default, since these properties are made without an owner name; PropWidget itself is not
    // a widget.
    EXPECT_EQ(props.value.ownerClassName.view(), "ZRWidget");
}

TEST_F(TypedProperty, TextForms) {
    // Doubles are written with four significant digits, and large ones with an exponent: 1234.5678
    // becomes 1235 and 123456 becomes 1.235e+05.
    widget.ratio = 1234.5678;
    EXPECT_EQ(text(props.ratio), "1235");
    widget.ratio = 0.1;
    EXPECT_EQ(text(props.ratio), "0.1");
    widget.ratio = 123456.0;
    EXPECT_EQ(text(props.ratio), "1.235e+05");
    widget.value = -7;
    EXPECT_EQ(text(props.value), "-7");
    widget.flag = true;
    EXPECT_EQ(text(props.flag), "true");
    // Ids are printed as signed 32-bit numbers: 0x80000001 is 2147483649, and less 4294967296 that
    // is -2147483647.
    widget.id = 0x80000001u;
    EXPECT_EQ(text(props.id), "-2147483647");
    widget.color = qk::Color(0x11, 0x22, 0x33);
    EXPECT_EQ(text(props.color), "#112233");
    // 5 is the bit 1 for left and the bit 4 for top. A keyword that covers the whole value, such
    // as all, is preferred to a list of its parts.
    widget.gravity = Gravity(5);
    EXPECT_EQ(text(props.gravity), "left top");
    widget.gravity = Gravity::All;
    EXPECT_EQ(text(props.gravity), "all");
    // No keyword belongs to 9, so the text is empty.
    widget.align = TextAlign(9);
    EXPECT_EQ(text(props.align), "");
    EXPECT_EQ(text(props.lp), ""); // composites are written through their members
}

TEST_F(TypedProperty, VariantsInAndOut) {
    // The cases run in order on one widget, so the text after a rejected input is what the case
    // before left behind: the string "5" is refused and the 3 made from 3.9 stays.
    struct Case {
        const PropertyBase* property;
        ZRValue input;
        bool accepted;
        const char* text;
    };
    // A short colour has its digits doubled. A colour given as an int is written from its lowest
    // byte up, so 0x80FF0000 gives 00, 00, FF, 80. Unknown gravity words are skipped as long as a
    // known one is left; with none left the write still reports success but keeps the old value.
    const Case cases[] = {
        {&props.value, num(3.9), true, "3"},
        {&props.value, str("5"), false, "3"},
        {&props.small, integer(70000), true, "4464"},
        {&props.byte, integer(300), true, "44"},
        {&props.opacity, integer(2), true, "2"},
        {&props.flag, str("yes"), true, "true"},
        {&props.flag, ZRValue(), false, "true"},
        {&props.flag, ZRValue(ZRValue::Color), false, "true"},
        {&props.flag, integer(0), true, "false"},
        {&props.id, str(""), true, "0"},
        {&props.id, num(2.5), true, "0"},
        {&props.id, integer(42), true, "42"},
        {&props.text, integer(12), true, "12"},
        {&props.text, ZRValue(), false, "12"},
        {&props.color, str("#abc"), true, "#AABBCC"},
        {&props.color, str("blue"), false, "#AABBCC"},
        {&props.color, integer(int(0x80FF0000u)), true, "#0000FF80"},
        {&props.align, str("center"), true, "center"},
        {&props.align, str("Center"), true, "center"}, // unknown: the current value again
        {&props.align, integer(1), false, "center"},
        {&props.gravity, str("right bottom nonsense"), true, "right bottom"},
        {&props.gravity, str("nonsense"), true, "right bottom"},
        {&props.lp, str("x"), false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.property->setFromVariant(ctx(*c.property), c.input), c.accepted) << c.property->keyword.view();
        EXPECT_EQ(text(*c.property), c.text) << c.property->keyword.view();
    }
    EXPECT_EQ(props.id.getVariant(ctx(props.id), false).getType(), ZRValue::Id);
    EXPECT_EQ(props.color.getVariant(ctx(props.color), false).getType(), ZRValue::Color);
    EXPECT_EQ(props.ratio.getVariant(ctx(props.ratio), false).getType(), ZRValue::Double);
    ZRValue keyword = props.gravity.getVariant(ctx(props.gravity), false);
    EXPECT_EQ(keyword.stringValue().view(), "right bottom");
    EXPECT_EQ(props.id.getValueT(ctx(props.id), false), 42u);
}

TEST_F(TypedProperty, EmptyValuesAndRanges) {
    // These settings live in the shared properties and are taken back further down. While -5555 is
    // the empty value, it reads as an empty text and as a null variant.
    props.value.emptyValue = -5555;
    props.value.range.clampMax = 10;
    widget.value = -5555;
    EXPECT_EQ(text(props.value), "");
    EXPECT_TRUE(props.value.getVariant(ctx(props.value), false).isNull());
    EXPECT_TRUE(props.value.isValueEmpty(ctx(props.value)));
    ASSERT_TRUE(set(props.value, integer(50)));
    EXPECT_EQ(widget.value, 50); // the range is for editors, writes pass unchanged
    EXPECT_EQ(props.value.getEmptyValue(), -5555);
    EXPECT_EQ(props.value.getValueRangeInfo().clampMax, 10);
    props.value.emptyValue.reset();
    props.value.range = {};

    // A property that is not an array counts as one item and refuses to grow.
    EXPECT_EQ(props.value.arraySize(ctx(props.value)), 1);
    EXPECT_FALSE(props.value.addArrayItem(ctx(props.value)));
    widget.value = 4;
    // No empty value is set any more at this point, and clearing leaves the 4 in place.
    props.value.clearValue(ctx(props.value));
    EXPECT_EQ(widget.value, 4);
}

TEST_F(TypedProperty, RawBuffers) {
    widget.value = 17;
    // The buffer is untyped, so it must have the property's value type, here int. The first flag
    // asks for the effective value, the second for an address instead of a copy.
    int out = 0;
    ASSERT_TRUE(props.value.getValueToBuffer(ctx(props.value), &out, false, false));
    EXPECT_EQ(out, 17);
    int in = 23;
    props.value.setValueFromBuffer(ctx(props.value), &in);
    EXPECT_EQ(widget.value, 23);

    // A pointer getter gives the stored value's address in place, or nothing.
    const LayoutParams* place = nullptr;
    // With no layout parameters stored there is no address to give, so the call reports failure.
    EXPECT_FALSE(props.lp.getValueToBuffer(ctx(props.lp), &place, false, true));
    widget.writeLayoutParams(LayoutParams{});
    ASSERT_TRUE(props.lp.getValueToBuffer(ctx(props.lp), &place, false, true));
    EXPECT_EQ(place, widget.lp.get());
    const qk::RectT<int>* rectPlace = nullptr;
    ASSERT_TRUE(props.rect.getValueToBuffer(ctx(props.rect), &rectPlace, false, true));
    EXPECT_EQ(rectPlace, &widget.rect);

    // Through the mapped face.
    PropertyBase::GetValueData request{&out, false};
    ASSERT_TRUE(props.value.directAccess(ctx(props.value), PropertyBase::GetValue, &request));
    EXPECT_EQ(out, 23);
    int written = 99;
    EXPECT_TRUE(props.value.directAccess(ctx(props.value), PropertyBase::SetValue, &written));
    EXPECT_EQ(widget.value, 99);
    // A composite has no single mapped value to write; it is changed through its members.
    EXPECT_FALSE(props.lp.directAccess(ctx(props.lp), PropertyBase::SetValue, &written));
    int size = 0;
    EXPECT_TRUE(props.lp.directAccess(ctx(props.lp), PropertyBase::ArraySize, &size));
    EXPECT_EQ(size, 1);
}

// Every kind through its mapped face: a write of the mapped value, then a
// read into a variable of exactly the mapped width.
template <class M> void roundTrip(const PropertyBase& property, PropertyContext ctx, M written) {
    // M must be exactly the mapped type, because the pointer loses its type on the way and the
    // property reads and writes that many bytes. A failed ASSERT leaves this helper, not the test
    // that called it.
    ASSERT_TRUE(property.directAccess(ctx, PropertyBase::SetValue, &written)) << property.keyword.view();
    M read{};
    PropertyBase::GetValueData request{&read, false};
    ASSERT_TRUE(property.directAccess(ctx, PropertyBase::GetValue, &request)) << property.keyword.view();
    EXPECT_TRUE(sameValue(read, written)) << property.keyword.view();
}

TEST_F(TypedProperty, MappedValuesOfEveryKind) {
    // The mapped type is wider than some members: short goes through int, float through double,
    // and enums and flags through long long.
    roundTrip<int>(props.value, ctx(props.value), -12);
    roundTrip<int>(props.small, ctx(props.small), -300);
    roundTrip<double>(props.ratio, ctx(props.ratio), 2.25);
    roundTrip<double>(props.opacity, ctx(props.opacity), 0.5);
    roundTrip<bool>(props.flag, ctx(props.flag), true);
    roundTrip<ZRID>(props.id, ctx(props.id), 0xDEADBEEFu);
    roundTrip<qk::ImmutableString>(props.text, ctx(props.text), qk::ImmutableString("words"));
    roundTrip<qk::Color>(props.color, ctx(props.color), qk::Color(1, 2, 3, 4));
    roundTrip<long long>(props.align, ctx(props.align), 3);
    // Two bits, 0x4000 and 1, which come out as two keywords.
    roundTrip<long long>(props.state, ctx(props.state), 0x4001);
    EXPECT_EQ(widget.state, WidgetState(0x4001));
    EXPECT_EQ(text(props.state), "disabled hovered");
    // The byte property keeps the low eight bits of what it is given.
    int wide = 0x1FF;
    ASSERT_TRUE(props.byte.directAccess(ctx(props.byte), PropertyBase::SetValue, &wide));
    EXPECT_EQ(widget.byte, 0xFF);
}

TEST_F(TypedProperty, MembersOfComposites) {
    PropertyList* lpSubs = props.lp.getSubProps();
    PropertyBase* width = lpSubs->getProp("width");
    PropertyBase* minWidth = lpSubs->getProp("min-width");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(minWidth, nullptr);
    // Each member points back to its composite, and its index is its place in the member list.
    EXPECT_EQ(width->parent, &props.lp);
    EXPECT_EQ(width->index, 0);
    EXPECT_EQ(minWidth->index, 2);
    EXPECT_EQ(width->displayName.view(), "Width");

    PropertyContext lpCtx = ctx(props.lp);
    // Writing one member of an absent composite makes it from its default.
    ASSERT_TRUE(minWidth->setFromVariant(lpCtx.getChildContext(minWidth, 0), integer(50)));
    ASSERT_NE(widget.lp, nullptr);
    EXPECT_EQ(widget.lp->minWidth, 50);
    EXPECT_EQ(widget.lp->prefWidth, LayoutParams::kUnset);
    EXPECT_EQ(widget.layoutWrites, 1);

    // Width writes the minimum and the maximum along with itself, and reads 100 while they agree.
    // Once the minimum alone is set to 50, width reads as empty.
    ASSERT_TRUE(width->setFromVariant(lpCtx.getChildContext(width, 0), integer(100)));
    EXPECT_EQ(widget.lp->minWidth, 100);
    EXPECT_EQ(widget.lp->maxWidth, 100);
    EXPECT_EQ(width->getString(lpCtx.getChildContext(width, 0), false).toString(), "100");
    ASSERT_TRUE(minWidth->setFromVariant(lpCtx.getChildContext(minWidth, 0), integer(50)));
    EXPECT_EQ(width->getString(lpCtx.getChildContext(width, 0), false).toString(), ""); // -5555 is empty

    // Clearing a member writes the owner back once, unchanged.
    int writes = widget.layoutWrites;
    minWidth->clearValue(lpCtx.getChildContext(minWidth, 0));
    EXPECT_EQ(widget.layoutWrites, writes + 1);
    EXPECT_EQ(widget.lp->minWidth, 50);

    // Members of a value returned by reference are read in place.
    widget.rect = qk::RectT<int>(1, 2, 3, 4);
    PropertyBase* h = props.rect.getSubProps()->getProp("h");
    // The child context is linked to the one for rect, which is how a write to h finds its way
    // back to the widget.
    PropertyContext hCtx = ctx(props.rect).getChildContext(h, 0);
    EXPECT_EQ(h->getString(hCtx, false).toString(), "4");
    ASSERT_TRUE(h->setFromVariant(hCtx, integer(9)));
    EXPECT_EQ(widget.rect.h, 9);
}

TEST_F(TypedProperty, NestedCompositesAndTheirEmptyValues) {
    PropertyList* subs = props.transform.getSubProps();
    PropertyBase* translate = subs->getProp("translate");
    PropertyBase* rotate = subs->getProp("rotate");
    PropertyBase* scale = subs->getProp("scale");
    ASSERT_NE(translate, nullptr);
    EXPECT_EQ(translate->kind, PropertyKind::Multi);
    PropertyBase* x = static_cast<MultiPropertyBase*>(translate)->getSubProps()->getProp("x");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->isScaledDimension()); // its parent holds design units
    EXPECT_FALSE(rotate->isScaledDimension());

    PropertyContext top = ctx(props.transform);
    // One child context per level, from the transform to translate to x. The write goes back up
    // the same way and creates the missing transform.
    PropertyContext xCtx = top.getChildContext(translate, 0).getChildContext(x, 0);
    ASSERT_TRUE(x->setFromVariant(xCtx, num(12.5)));
    ASSERT_NE(widget.transform, nullptr);
    EXPECT_FLOAT_EQ(widget.transform->translation.x, 12.5f);
    EXPECT_EQ(x->getString(xCtx, false).toString(), "12.5");
    // The rotation 0 and the scale 1 are the members' empty values.
    EXPECT_EQ(rotate->getString(top.getChildContext(rotate, 0), false).toString(), "");
    EXPECT_EQ(scale->getString(top.getChildContext(scale, 0), false).toString(), "");
    // The write starts from the stored transform, so the translation set before has to survive the
    // change of scale.
    ASSERT_TRUE(scale->setFromVariant(top.getChildContext(scale, 0), num(2)));
    EXPECT_EQ(scale->getString(top.getChildContext(scale, 0), false).toString(), "2");
    EXPECT_FLOAT_EQ(widget.transform->translation.x, 12.5f);
}

TEST_F(TypedProperty, ConnectionFromText) {
    PropertyContext c = ctx(props.connection);
    // The text sets just the name of the connection, so this flag must still be true afterwards.
    widget.connection.global = true;
    ASSERT_TRUE(props.connection.setFromVariant(c, str("my-value")));
    EXPECT_EQ(widget.connection.name, resourceId("my-value"));
    EXPECT_TRUE(widget.connection.global);
    EXPECT_FALSE(props.connection.setFromVariant(c, integer(3)));
    EXPECT_EQ(props.connection.getString(c, false).toString(), "");
}

TEST_F(TypedProperty, TreeWalks) {
    widget.writeRenderTransform(RenderTransform{});
    PropertyList* subs = props.transform.getSubProps();
    auto* translate = static_cast<MultiPropertyBase*>(subs->getProp("translate"));
    PropertyBase* y = translate->getSubProps()->getProp("y");
    PropertyContext top = ctx(props.transform);
    PropertyContext translateCtx = top.getChildContext(translate, 0);
    // The chain lists the innermost property first: y, then the translate that holds it. The walk
    // starts at the transform and needs the number of entries.
    PropertyContext chain[2] = {translateCtx.getChildContext(y, 0), translateCtx};

    // A chain without entries names no member, so the walk fails and the null data is not needed.
    EXPECT_FALSE(props.transform.treeWalkStart(top, chain, 0, PropertyBase::GetValue, nullptr));
    double value = 7.5;
    ASSERT_TRUE(props.transform.treeWalkStart(top, chain, 2, PropertyBase::SetValue, &value));
    EXPECT_FLOAT_EQ(widget.transform->translation.y, 7.5f);
    double read = 0;
    PropertyBase::GetValueData request{&read, false};
    ASSERT_TRUE(props.transform.treeWalkStart(top, chain, 2, PropertyBase::GetValue, &request));
    EXPECT_DOUBLE_EQ(read, 7.5);
    ZRValue text(qk::ImmutableString("x"));
    // The walk reaches y, but y refuses a text that is not a number, and that refusal is the
    // result of the walk.
    EXPECT_FALSE(props.transform.treeWalkStart(top, chain, 2, PropertyBase::SetFromVariant, &text));
    // An int property has no members to walk into.
    EXPECT_FALSE(props.value.treeWalkAccess(&widget, chain, 1, PropertyBase::GetValue, &request));
}

TEST_F(TypedProperty, EffectiveValues) {
    // An owner-level effective getter answers effective reads, without the
    // empty-value check; plain reads still see the stored value.
    static auto lent = makeProperty("lent", &PropWidget::writeValue, &PropWidget::readValue);
    // The getters return an optional, so the check below is about presence, not about the value:
    // the stored 0 equals the empty value and gives nothing, while the effective 0 is given as a
    // value.
    lent.emptyValue = 0;
    lent.effectiveGetter = [](PropWidget* w) { return w->value == 0 ? 0 : w->value * 10; };
    widget.value = 0;
    PropertyContext c = ctx(lent);
    EXPECT_FALSE(lent.getValueT(c, false));
    EXPECT_EQ(lent.getValueT(c, true), 0);
    widget.value = 3;
    EXPECT_EQ(lent.getString(c, true).view(), "30");
    int buffer = 0;
    ASSERT_TRUE(lent.getValueToBuffer(c, &buffer, true, false));
    EXPECT_EQ(buffer, 30);

    // A member's effective getter serves walks that ask for the effective value.
    qk::RectT<int> rect(1, 2, 3, 4);
    static auto area = makeSubProperty<const qk::RectT<int>&>("w", &qk::RectT<int>::w, "qk::Rect");
    area.effectiveGetter = [](qk::RectT<int>* r) { return r->w * r->h; };
    // The rect is not a TypedObject, so the context is made from its bare address.
    PropertyContext chain[1] = {PropertyContext(static_cast<void*>(&rect), &area, 0)};
    int read = 0;
    PropertyBase::GetValueData effective{&read, true};
    ASSERT_TRUE(area.treeWalkAccess(&rect, chain, 1, PropertyBase::GetValue, &effective));
    EXPECT_EQ(read, 12);
    PropertyBase::GetValueData stored{&read, false};
    ASSERT_TRUE(area.treeWalkAccess(&rect, chain, 1, PropertyBase::GetValue, &stored));
    EXPECT_EQ(read, 3);
}

TEST_F(TypedProperty, FlagHelpers) {
    // The number is the bit mask, not a bit index. Setting 4 and 1 gives 5; clearing 4 must leave
    // the 1, which is Left.
    PropertyContext c = ctx(props.gravity);
    EXPECT_FALSE(props.gravity.getFlag(c, 4, false));
    props.gravity.setFlag(c, 4, true);
    props.gravity.setFlag(c, 1, true);
    EXPECT_TRUE(props.gravity.getFlag(c, 4, false));
    props.gravity.setFlag(c, 4, false);
    EXPECT_EQ(widget.gravity, Gravity::Left);
}

} // namespace
} // namespace zr
