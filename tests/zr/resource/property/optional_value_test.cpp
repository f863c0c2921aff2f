/*
 * Checks properties whose value, or whose members, may be absent. Knob offers an optional number,
 * an optional range and a plain Bounds with two optional members, and KnobProps wraps their
 * accessors as properties. The fixture reaches a member in two ways: through the member property
 * with a child context, or by a tree walk started at the composite. The two differ on absent
 * values, since a member's own set can create what is missing while a walk only reaches what is
 * there.
 */
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_value_types.h"

#include <gtest/gtest.h>

#include <optional>

namespace zr {

// Two bounds of which either may be missing.
struct Bounds {
    std::optional<int> low;
    std::optional<int> high;
};

// Lists the members under the keywords "min" and "max", so lookups use those words and not the
// field names low and high. The sub-properties are static because attaching passes them by
// reference and they must outlive this call.
template <> struct RegisterTypeT<Bounds> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent) {
        static auto low = makeSubProperty<Bounds>("min", &Bounds::low, "Bounds");
        static auto high = makeSubProperty<Bounds>("max", &Bounds::high, "Bounds");
        attachSubProperty(parent, low);
        attachSubProperty(parent, high);
    }
};

namespace {

// An owner whose accessors exchange optional values, counting the writes.
struct Knob : TypedObject {
    void setStep(std::optional<double> v) { step = v; }
    std::optional<double> getStep() const { return step; }
    void setSpan(std::optional<qk::RangeT<int>> v) {
        span = v;
        ++spanWrites;
    }
    std::optional<qk::RangeT<int>> getSpan() const { return span; }
    void setBounds(const Bounds& v) {
        bounds = v;
        ++boundWrites;
    }
    Bounds getBounds() const { return bounds; }

    std::optional<double> step;
    std::optional<qk::RangeT<int>> span;
    Bounds bounds;
    int spanWrites = 0;
    int boundWrites = 0;
};

// One instance serves all the tests in the fixture, while each test gets a fresh Knob. State set
// on a property object would therefore carry over; state set on the knob does not.
struct KnobProps {
    static KnobProps& get() {
        static KnobProps props;
        return props;
    }
    decltype(makeProperty("step", &Knob::setStep, &Knob::getStep)) step =
        makeProperty("step", &Knob::setStep, &Knob::getStep, "Knob");
    decltype(makeProperty("span", &Knob::setSpan, &Knob::getSpan)) span =
        makeProperty("span", &Knob::setSpan, &Knob::getSpan, "Knob");
    decltype(makeProperty("bounds", &Knob::setBounds, &Knob::getBounds)) bounds =
        makeProperty("bounds", &Knob::setBounds, &Knob::getBounds, "Knob");
};

class OptionalValue : public ::testing::Test {
protected:
    KnobProps& props = KnobProps::get();
    Knob knob;

    PropertyContext top(const PropertyBase& p) { return PropertyContext(&knob, &p, 0); }
    static PropertyBase* sub(MultiPropertyBase& p, const char* name) { return p.getSubProps()->getProp(name); }
    PropertyContext subCtx(MultiPropertyBase& p, const char* name) {
        return top(p).getChildContext(sub(p, name), 0);
    }
    std::string text(const PropertyBase& p, const PropertyContext& c) { return p.getString(c, false).toString(); }
    // A tree walk from the composite to one of its members.
    bool walk(MultiPropertyBase& p, const char* name, PropertyBase::TreeWalkOp op, void* data) {
        PropertyContext chain[1] = {subCtx(p, name)};
        return p.treeWalkStart(top(p), chain, 1, op, data);
    }
};

TEST_F(OptionalValue, AnOptionalScalarIsEmptyWhileAbsent) {
    const PropertyContext c = top(props.step);
    EXPECT_TRUE(props.step.third);
    EXPECT_EQ(props.step.kind, PropertyKind::Float);
    EXPECT_TRUE(props.step.isValueEmpty(c));
    EXPECT_EQ(text(props.step, c), "");
    EXPECT_TRUE(props.step.getVariant(c, false).isNull());
    double buffer = 9;
    // A failed read leaves the buffer alone, so it still holds 9 afterwards.
    EXPECT_FALSE(props.step.getValueToBuffer(c, &buffer, false, false));
    EXPECT_EQ(buffer, 9);

    ZRValue value;
    value.setDouble(0.123456);
    ASSERT_TRUE(props.step.setFromVariant(c, value));
    // The text is rounded to four decimals, but the stored value is not: the buffer read below
    // still gives 0.123456.
    EXPECT_EQ(text(props.step, c), "0.1235");
    ASSERT_TRUE(props.step.getValueToBuffer(c, &buffer, false, false));
    EXPECT_DOUBLE_EQ(buffer, 0.123456);
    // Text is refused for a number even when it spells one, and the old value stays.
    EXPECT_FALSE(props.step.setFromVariant(c, ZRValue(qk::ImmutableString("2"))));
    EXPECT_DOUBLE_EQ(*knob.step, 0.123456);

    props.step.clearValue(c);
    EXPECT_FALSE(knob.step.has_value());
}

TEST_F(OptionalValue, AnOptionalCompositeIsWrittenThroughItsMembers) {
    EXPECT_TRUE(props.span.third);
    EXPECT_TRUE(props.span.isValueEmpty(top(props.span)));
    int read = 0;
    // The request keeps the address of read, so the same request can be used again below, once the
    // range exists.
    PropertyBase::GetValueData request{&read, false};
    EXPECT_FALSE(walk(props.span, "max", PropertyBase::GetValue, &request));
    int size = 0;
    EXPECT_FALSE(walk(props.span, "max", PropertyBase::ArraySize, &size)) << "no walk through an absent value";
    PropertyBase* max = sub(props.span, "max");
    EXPECT_TRUE(max->isValueEmpty(subCtx(props.span, "max")));
    EXPECT_EQ(max->ownerClassName.toString(), "qk::Range");

    // Setting one member of an absent range makes one from zeros.
    ZRValue ten;
    ten.setInt(10);
    ASSERT_TRUE(max->setFromVariant(subCtx(props.span, "max"), ten));
    ASSERT_TRUE(knob.span.has_value());
    EXPECT_EQ(*knob.span, (qk::RangeT<int>(0, 10)));
    EXPECT_EQ(text(*max, subCtx(props.span, "max")), "10");
    EXPECT_EQ(text(props.span, top(props.span)), "") << "a composite has no text of its own";

    int four = 4;
    // Only the named member changes: (0, 10) becomes (4, 10).
    ASSERT_TRUE(walk(props.span, "min", PropertyBase::SetValue, &four));
    EXPECT_EQ(*knob.span, (qk::RangeT<int>(4, 10)));
    ASSERT_TRUE(walk(props.span, "max", PropertyBase::GetValue, &request));
    EXPECT_EQ(read, 10);

    props.span.clearValue(top(props.span));
    EXPECT_FALSE(knob.span.has_value());
    // Clearing a member of an absent range leaves a zero range set.
    sub(props.span, "min")->clearValue(subCtx(props.span, "min"));
    ASSERT_TRUE(knob.span.has_value());
    EXPECT_EQ(*knob.span, (qk::RangeT<int>(0, 0)));
}

TEST_F(OptionalValue, OptionalMembersOfAPlainComposite) {
    // Both bounds are missing, yet the composite is not empty, because Bounds itself is not
    // optional. Emptiness is a matter for each member here.
    EXPECT_FALSE(props.bounds.isValueEmpty(top(props.bounds)));
    PropertyBase* low = sub(props.bounds, "min");
    PropertyBase* high = sub(props.bounds, "max");
    EXPECT_TRUE(low->third);
    EXPECT_FALSE(low->directRead);
    EXPECT_FALSE(low->directWrite);
    EXPECT_TRUE(low->isValueEmpty(subCtx(props.bounds, "min")));

    // A set of its own sets that bound and writes the whole value once.
    ZRValue three;
    three.setInt(3);
    ASSERT_TRUE(low->setFromVariant(subCtx(props.bounds, "min"), three));
    EXPECT_EQ(knob.bounds.low, 3);
    EXPECT_FALSE(knob.bounds.high.has_value());
    // Only setBounds raises this counter, so a 1 shows that the member's set went through the
    // owner's setter, with the other bound still missing in the value it passed.
    EXPECT_EQ(knob.boundWrites, 1);
    EXPECT_EQ(text(*low, subCtx(props.bounds, "min")), "3");
    EXPECT_EQ(text(*high, subCtx(props.bounds, "max")), "");
    int buffer = 0;
    EXPECT_FALSE(high->getValueToBuffer(subCtx(props.bounds, "max"), &buffer, false, false));

    // A walk reaches a present bound only.
    int eight = 8;
    // Unlike the member's own set above, a walk does not create the missing bound, whether it
    // carries a raw int or a variant.
    EXPECT_FALSE(walk(props.bounds, "max", PropertyBase::SetValue, &eight));
    EXPECT_FALSE(walk(props.bounds, "max", PropertyBase::SetFromVariant, &three));
    EXPECT_FALSE(knob.bounds.high.has_value());
    int size = 0;
    // The size can be asked even though this bound is missing, because the Bounds around it
    // exists. The same question failed on the absent span.
    ASSERT_TRUE(walk(props.bounds, "max", PropertyBase::ArraySize, &size));
    EXPECT_EQ(size, 1);
    ASSERT_TRUE(walk(props.bounds, "min", PropertyBase::SetValue, &eight));
    EXPECT_EQ(knob.bounds.low, 8);
    // The failed walks wrote nothing: the count rises from 1 to 2 through the one walk that
    // changed low from 3 to 8.
    EXPECT_EQ(knob.boundWrites, 2);

    // Clearing a bound removes only that one.
    high->setFromVariant(subCtx(props.bounds, "max"), three);
    low->clearValue(subCtx(props.bounds, "min"));
    EXPECT_FALSE(knob.bounds.low.has_value());
    EXPECT_EQ(knob.bounds.high, 3);
    // The setter takes a plain Bounds, which has no form for "no value", whereas the one for span
    // takes an optional and can be cleared.
    props.bounds.clearValue(top(props.bounds));
    EXPECT_EQ(knob.bounds.high, 3) << "clearing the composite itself changes nothing";
}

} // namespace
} // namespace zr
