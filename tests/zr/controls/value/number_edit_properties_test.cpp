/*
 * Checks the property tables of the number edits and the bindings behind them: keywords, kinds and
 * order of the tables, resource text read into a widget, values set or cleared through a property,
 * and the resource text written back. The tests are driven by rows of expected results. A row's
 * resource text is inflated into a new widget, a path such as "clamp/min" is resolved to a
 * property context, and the property's text or value is compared with what the widget's own getter
 * says. Composite properties hold "min" and "max" members, which are reached through the context
 * of their parent.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/zr_number_edit_dropdown.h"
#include "zr/controls/value/zr_number_edit_range.h"
#include "zr/controls/value/zr_number_edit_slider.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_serializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// One expected entry of a property table. The fields are compared one to one with the registered
// property in expectRows, where optional stands against the property's third flag.
struct Row {
    const char* keyword;
    const char* displayName;
    const char* description;
    PropertyKind kind;
    bool optional;
};

// The table shared by the int and the floating edit. The number kind is used for "empty-value"
// alone, since power and speed are Float in both tables. The order of the rows counts, because
// expectRows compares by position.
std::vector<Row> editRows(PropertyKind number) {
    return {
    {"clamp", "Value Clamp", "Set the min, max clamp.", PropertyKind::Multi, false},
    {"drag-range", "Drag Range", "Set the draggable range.", PropertyKind::Multi, true},
    {"drag-clamp", "Drag Clamp",
     "Stop a drag at the ends of the drag range. Off, the range only scales the drag speed.", PropertyKind::Bool,
     false},
    {"digits", "Digits", "Set the number of decimal digits.", PropertyKind::Int, false},
    {"empty-value", "Empty Value", "Set a value for which no text is displayed.", number, true},
    {"format-str", "Format String", "", PropertyKind::String, false},
    {"draggable", "Draggable", "Value can be changed by dragging.", PropertyKind::Bool, false},
    {"power", "Power", "Response power. 1.0 = linear, >1.0 = more precision at low end.", PropertyKind::Float, false},
    {"speed", "Speed", "Scale the drag speed.", PropertyKind::Float, false},
    };
}

// Much like the edit's rows, but in another order and with "empty-value" fixed to Float. "range"
// is optional here: without it the slider works from its clamp.
const std::vector<Row> kSliderRows = {
    {"edit-placement", "Edit Placement", "", PropertyKind::Enum, false},
    {"clamp", "Value Clamp", "Set the min, max clamp.", PropertyKind::Multi, false},
    {"range", "Slider Range", "Set the value range of the slider.", PropertyKind::Multi, true},
    {"power", "Power", "Set the response of the slider. Set power to 1 for linear and power > 1 for log response.",
     PropertyKind::Float, false},
    {"digits", "Digits", "Set the number of decimal digits.", PropertyKind::Int, false},
    {"empty-value", "Empty Value", "Set a value for which no text is displayed.", PropertyKind::Float, true},
    {"placeholder", "Placeholder text",
     "Set the placeholder text.\nIt will be visible only when the textfield is empty.", PropertyKind::String, false},
    {"format-str", "Format String", "", PropertyKind::String, false},
    {"focus-select-all", "Focus Select All", "Set to true if all text should be selected when the widget is focused.",
     PropertyKind::Bool, false},
    {"wheel", "Wheel", "Change the value by mouse wheel.", PropertyKind::Bool, false},
};

// What a range edit adds after the properties of its box layout. Its "range" is not optional, as
// it is the value of the widget itself and not a setting that can be absent.
const std::vector<Row> kRangeRows = {
    {"range", "Value Range", "Set the value range min, max.", PropertyKind::Multi, false},
    {"format-str", "Format String", "", PropertyKind::String, false},
};

class NumberEditProperties : public NumberEditFixture {
protected:
    // Loads the text into a new holder and returns the widget made from it, which is the holder's
    // last child. A refused text is recorded as a failure and gives null, so callers assert on the
    // result before using it.
    ZRWidget* inflate(const std::string& text) {
        ZRWidget* holder = loadResource(text);
        EXPECT_NE(holder, nullptr);
        return holder != nullptr ? holder->getLastChild() : nullptr;
    }
    // The context of a property by its path: "clamp" or "clamp/min".
    static PropertyContext contextOf(ZRWidget* widget, const std::string& path) {
        // Contexts are built from the top down: the widget's context gives that of the property,
        // and this gives that of the member. A member's context therefore carries its composite,
        // which it needs to read or write the right bound.
        const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
        const size_t slash = path.find('/');
        // Without a slash, find gives npos and substr(0, npos) is the whole path, so "clamp" needs
        // no case of its own.
        PropertyBase* top = props.ownProps.getProp(path.substr(0, slash));
        EXPECT_NE(top, nullptr) << path;
        PropertyContext ctx = props.context.getChildContext(top, 0);
        // A failed lookup has been reported by now, but EXPECT does not stop the function; leaving
        // here keeps a null property out of the member lookup.
        if (slash == std::string::npos || top == nullptr) return ctx;
        PropertyBase* member = typedCast<MultiPropertyBase>(top)->getSubProps()->getProp(path.substr(slash + 1));
        EXPECT_NE(member, nullptr) << path;
        return ctx.getChildContext(member, 0);
    }
    static std::string text(ZRWidget* widget, const std::string& path) {
        PropertyContext c = contextOf(widget, path);
        return c.property != nullptr ? c.property->getString(c, false).toString() : "<none>";
    }
    // Uses the property without a check, as set does, so the path has to name a registered
    // property.
    static ZRValue variant(ZRWidget* widget, const std::string& path) {
        PropertyContext c = contextOf(widget, path);
        return c.property->getVariant(c, false);
    }
    // Returns whether the property took the value. True does not mean that it was stored as given,
    // since accessors may limit it: digits accepts 150.7 and then reads 100.
    static bool set(ZRWidget* widget, const std::string& path, const ZRValue& value) {
        PropertyContext c = contextOf(widget, path);
        return c.property->setFromVariant(c, value);
    }
    static ZRValue integer(int v) {
        ZRValue out;
        out.setInt(v);
        return out;
    }
    static ZRValue real(double v) {
        ZRValue out;
        out.setDouble(v);
        return out;
    }
    // A value of a kind that a switch such as "wheel" has to refuse; the colour itself does not
    // matter.
    static ZRValue colour() {
        ZRValue out;
        out.setColor(qk::Color(0xff0000ffu));
        return out;
    }
    static ZRValue str(const char* v) { return ZRValue(qk::ImmutableString(v)); }

    // Compares the rows with the end of the list, so properties a class takes over from its base
    // may stand in front. With two range rows and a list of n entries, the rows are held against
    // entries n - 2 and n - 1.
    static void expectRows(const WidgetTypeProperties& props, const std::vector<Row>& rows, const char* cls) {
        const PropertyList& list = props.ownProps;
        // A list shorter than the rows would make first negative. The assertion leaves this helper
        // only, so the calling test goes on with its next table.
        ASSERT_GE(list.count(), int(rows.size())) << cls;
        const int first = list.count() - int(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const PropertyBase* p = list.get(first + int(i));
            const Row& r = rows[i];
            EXPECT_EQ(p->keyword.view(), r.keyword) << cls << " #" << i;
            EXPECT_EQ(p->displayName.view(), r.displayName) << cls << " " << r.keyword;
            EXPECT_EQ(p->description.view(), r.description) << cls << " " << r.keyword;
            EXPECT_EQ(p->kind, r.kind) << cls << " " << r.keyword;
            EXPECT_EQ(p->third, r.optional) << cls << " " << r.keyword;
            // Top-level properties can be read and written directly; the members of the composites
            // are expected to have neither flag, as checked further down.
            EXPECT_TRUE(p->directRead && p->directWrite) << cls << " " << r.keyword;
        }
    }
};

// A property added, removed or moved in one of these classes has to be changed in the rows above
// as well.
TEST_F(NumberEditProperties, TablesInRegistrationOrder) {
    expectRows(ZRNumberEditInt::staticTypeProperties(), editRows(PropertyKind::Int), "int");
    expectRows(ZRNumberEditFloat::staticTypeProperties(), editRows(PropertyKind::Float), "float");
    expectRows(ZRNumberEditSlider::staticTypeProperties(), kSliderRows, "slider");
    expectRows(ZRNumberEditRangeT<int>::staticTypeProperties(), kRangeRows, "range int");
    expectRows(ZRNumberEditRangeT<double>::staticTypeProperties(), kRangeRows, "range float");

    // The dropdown has the floating edit's set and nothing more; the range
    // edits start from the box layout's.
    const PropertyList& dropdown = ZRNumberEditDropdown::staticTypeProperties().ownProps;
    const PropertyList& floating = ZRNumberEditFloat::staticTypeProperties().ownProps;
    // Equal counts are asserted first, as the loop indexes both lists with one counter. It
    // compares pointers, so the dropdown has to hold the very same property objects as the
    // floating edit, not copies with equal keywords.
    ASSERT_EQ(dropdown.count(), floating.count());
    for (int i = 0; i < dropdown.count(); ++i) EXPECT_EQ(dropdown.get(i), floating.get(i));
    EXPECT_EQ(ZRNumberEditDropdown::staticTypeProperties().valueKind, WidgetTypeProperties::Double);
    const PropertyList& box = ZRBoxLayout::staticTypeProperties().ownProps;
    const PropertyList& range = ZRNumberEditRangeT<int>::staticTypeProperties().ownProps;
    // The two extra entries are those of kRangeRows, "range" and "format-str". The box layout's
    // own come first and are again the same objects.
    ASSERT_EQ(range.count(), box.count() + 2);
    for (int i = 0; i < box.count(); ++i) EXPECT_EQ(range.get(i), box.get(i));

    // Members of the composites.
    struct Member {
        const PropertyList& props;
        const char* keyword;
        // Compared as plain text. "ValueT" is part of the name as registered, so the int and the
        // floating clamp have the same owner name, while the ranges differ: qk::Range for int and
        // qk::RangeD for floating values.
        const char* owner;
        PropertyKind kind;
        // The bounds of a clamp can be absent one by one. The members of a range cannot: a range
        // is there with both ends or not at all.
        bool optional;
    } members[] = {
        {ZRNumberEditInt::staticTypeProperties().ownProps, "clamp", "NumberEditClampT<ValueT>", PropertyKind::Int, true},
        {ZRNumberEditInt::staticTypeProperties().ownProps, "drag-range", "qk::Range", PropertyKind::Int, false},
        {ZRNumberEditFloat::staticTypeProperties().ownProps, "clamp", "NumberEditClampT<ValueT>", PropertyKind::Float,
         true},
        {ZRNumberEditFloat::staticTypeProperties().ownProps, "drag-range", "qk::RangeD", PropertyKind::Float, false},
        {ZRNumberEditSlider::staticTypeProperties().ownProps, "clamp", "NumberEditClampT<ValueT>", PropertyKind::Float,
         true},
        {ZRNumberEditSlider::staticTypeProperties().ownProps, "range", "qk::RangeD", PropertyKind::Float, false},
        {range, "range", "qk::Range", PropertyKind::Int, false},
        {ZRNumberEditRangeT<double>::staticTypeProperties().ownProps, "range", "qk::RangeD", PropertyKind::Float,
         false},
    };
    for (const Member& m : members) {
        const PropertyList* subs = typedCast<MultiPropertyBase>(m.props.getProp(m.keyword))->getSubProps();
        // Stops before get(0) and get(1) are used on a list that may lack them.
        ASSERT_EQ(subs->count(), 2) << m.keyword;
        EXPECT_EQ(subs->get(0)->keyword.view(), "min");
        EXPECT_EQ(subs->get(1)->keyword.view(), "max");
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(subs->get(i)->ownerClassName.view(), m.owner) << m.keyword;
            EXPECT_EQ(subs->get(i)->kind, m.kind) << m.keyword;
            EXPECT_EQ(subs->get(i)->third, m.optional) << m.keyword;
            EXPECT_FALSE(subs->get(i)->directRead || subs->get(i)->directWrite) << m.keyword;
        }
    }
}

// Each key as resource text, read back as text, as a value and by the getter.
struct TextCase {
    const char* cls;
    const char* lines; // the keys as resource lines below the class line
    // In the form contextOf takes, a keyword or "composite/member".
    const char* path;
    const char* text;
    // The type of the value read through the property. Null stands for a property that has no
    // value to give, and its text is then expected to be empty.
    ZRValue::Type kind;
    // Looks at the widget directly, so a property that reads back its own wrong write is still
    // caught.
    std::function<bool(ZRWidget*)> getter;
};

// Wraps a test on a concrete widget class so that cases of different classes fit in one list. A
// widget of another class gives false and f is not called. The cast also accepts a derived class,
// which lets the dropdown's case use the floating edit's getters.
template <class W> std::function<bool(ZRWidget*)> check(std::function<bool(W&)> f) {
    return [f](ZRWidget* w) { return typedCast<W>(w) != nullptr && f(*typedCast<W>(w)); };
}
using RangeI = qk::RangeT<int>;
using RangeD = qk::RangeT<double>;

// Covers set and unset keys side by side. An unset key can differ by class: digits is -1 in both
// the int edit and the slider, yet the int edit's property reads as empty and Null, while the
// slider's gives "-1" as an Int.
std::vector<TextCase> textCases() {
    using I = ZRNumberEditInt;
    using F = ZRNumberEditFloat;
    using S = ZRNumberEditSlider;
    using RI = ZRNumberEditRangeT<int>;
    using RF = ZRNumberEditRangeT<double>;
    // The text of a value may be shorter than the value: clamp/max 0.123456 reads back as
    // "0.1235", while the getter still gives 0.123456. Resource spelling is not kept either, so
    // "drag-clamp 0" comes back as "false". A composite has no text of its own, which is why
    // "clamp" is empty even with min set to 3.
    return {
        {"ZRNumberEditInt", "\tclamp\n\t\tmin 3\n", "clamp/min", "3", ZRValue::Int,
         check<I>([](I& e) { return e.getClampLow() == 3 && !e.getClampHigh(); })},
        {"ZRNumberEditInt", "\tclamp\n\t\tmin 3\n", "clamp/max", "", ZRValue::Null,
         check<I>([](I& e) { return !e.getClampHigh(); })},
        {"ZRNumberEditInt", "\tclamp\n\t\tmin 3\n", "clamp", "", ZRValue::Null,
         check<I>([](I& e) { return e.getClamp().min == 3; })},
        {"ZRNumberEditInt", "\tdrag-range\n\t\tmin 2\n\t\tmax 9\n", "drag-range/max", "9", ZRValue::Int,
         check<I>([](I& e) { return e.getDragRange() == RangeI(2, 9); })},
        {"ZRNumberEditInt", "", "drag-range/min", "", ZRValue::Null,
         check<I>([](I& e) { return !e.getDragRange(); })},
        {"ZRNumberEditInt", "\tdrag-clamp 0\n", "drag-clamp", "false", ZRValue::Bool,
         check<I>([](I& e) { return !e.getDragClamp(); })},
        {"ZRNumberEditInt", "\tdigits 2\n", "digits", "2", ZRValue::Int,
         check<I>([](I& e) { return e.getDigits() == 2; })},
        {"ZRNumberEditInt", "", "digits", "", ZRValue::Null, check<I>([](I& e) { return e.getDigits() == -1; })},
        {"ZRNumberEditInt", "\tempty-value 4\n", "empty-value", "4", ZRValue::Int,
         check<I>([](I& e) { return e.getEmptyValue() == 4; })},
        {"ZRNumberEditInt", "", "empty-value", "", ZRValue::Null,
         check<I>([](I& e) { return !e.getEmptyValue(); })},
        {"ZRNumberEditInt", "\tformat-str %d px\n", "format-str", "%d px", ZRValue::String,
         check<I>([](I& e) { return e.getFormatString().view() == "%d px"; })},
        {"ZRNumberEditInt", "\tdraggable 0\n", "draggable", "false", ZRValue::Bool,
         check<I>([](I& e) { return !e.getDraggable(); })},
        {"ZRNumberEditInt", "\tpower 2.5\n", "power", "2.5", ZRValue::Double,
         check<I>([](I& e) { return e.getPower() == 2.5; })},
        {"ZRNumberEditInt", "\tspeed 0.5\n", "speed", "0.5", ZRValue::Double,
         check<I>([](I& e) { return e.getSpeed() == 0.5f; })},
        {"ZRNumberEditFloat", "\tclamp\n\t\tmax 0.123456\n", "clamp/max", "0.1235", ZRValue::Double,
         check<F>([](F& e) { return e.getClampHigh() == 0.123456 && !e.getClampLow(); })},
        {"ZRNumberEditFloat", "\tdrag-range\n\t\tmax 50\n", "drag-range/max", "50", ZRValue::Double,
         check<F>([](F& e) { return e.getDragRange() && e.getDragRange()->max == 50; })},
        {"ZRNumberEditFloat", "\tempty-value 0.5\n", "empty-value", "0.5", ZRValue::Double,
         check<F>([](F& e) { return e.getEmptyValue() == 0.5; })},
        {"ZRNumberEditDropdown", "\tdigits 3\n", "digits", "3", ZRValue::Int,
         check<F>([](F& e) { return e.getDigits() == 3; })},
        {"ZRNumberEditRangeInt", "\trange\n\t\tmin 2\n\t\tmax 8\n", "range/min", "2", ZRValue::Int,
         check<RI>([](RI& e) { return e.getValueRange() == RangeI(2, 8); })},
        {"ZRNumberEditRangeInt", "\trange\n\t\tmin 2\n\t\tmax 8\n", "range/max", "8", ZRValue::Int,
         check<RI>([](RI& e) { return e.getValueRange() == RangeI(2, 8); })},
        {"ZRNumberEditRangeFloat", "\trange\n\t\tmin 0.25\n\t\tmax 8\n", "range/min", "0.25", ZRValue::Double,
         check<RF>([](RF& e) { return e.getValueRange() == RangeD(0.25, 8); })},
        {"ZRNumberEditRangeFloat", "\tformat-str %.1f\n", "format-str", "%.1f", ZRValue::String,
         check<RF>([](RF& e) { return e.getFormatString().view() == "%.1f"; })},
        {"ZRNumberEditSlider", "\tedit-placement: \"overlay\"\n", "edit-placement", "overlay", ZRValue::String,
         check<S>([](S& e) { return e.getEditPlacement() == EditPlacement::Overlay; })},
        {"ZRNumberEditSlider", "\tclamp\n\t\tmin 0\n\t\tmax 10\n", "clamp/max", "10", ZRValue::Double,
         check<S>([](S& e) { return e.getClampHigh() == 10 && e.getEffectiveRange() == RangeD(0, 10); })},
        {"ZRNumberEditSlider", "\trange\n\t\tmin 1\n\t\tmax 5\n", "range/min", "1", ZRValue::Double,
         check<S>([](S& e) { return e.getRange() == RangeD(1, 5); })},
        {"ZRNumberEditSlider", "", "range/min", "", ZRValue::Null, check<S>([](S& e) { return !e.getRange(); })},
        {"ZRNumberEditSlider", "\tpower 3\n", "power", "3", ZRValue::Double,
         check<S>([](S& e) { return e.getPower() == 3; })},
        {"ZRNumberEditSlider", "", "digits", "-1", ZRValue::Int, check<S>([](S& e) { return e.getDigits() == -1; })},
        {"ZRNumberEditSlider", "\tempty-value 0\n", "empty-value", "0", ZRValue::Double,
         check<S>([](S& e) { return e.getEmptyValue() == 0.0; })},
        {"ZRNumberEditSlider", "\tplaceholder none\n", "placeholder", "none", ZRValue::String,
         check<S>([](S& e) { return e.getPlaceholderText().view() == "none"; })},
        {"ZRNumberEditSlider", "\tfocus-select-all 1\n", "focus-select-all", "true", ZRValue::Bool,
         check<S>([](S& e) { return e.getFocusSelectAll(); })},
        {"ZRNumberEditSlider", "\twheel 0\n", "wheel", "false", ZRValue::Bool,
         check<S>([](S& e) { return !e.getWheel(); })},
    };
}

TEST_F(NumberEditProperties, KeysReadBackAsTextValueAndGetter) {
    for (const TextCase& c : textCases()) {
        // The class name makes the first line and the tabs in c.lines place the keys below it. A
        // new widget for each case keeps one case's keys from showing up as set in the next.
        ZRWidget* w = inflate(std::string(c.cls) + "\n" + c.lines);
        ASSERT_NE(w, nullptr) << c.cls;
        const std::string where = std::string(c.cls) + " " + c.path;
        EXPECT_EQ(text(w, c.path), c.text) << where;
        EXPECT_EQ(variant(w, c.path).getType(), c.kind) << where;
        EXPECT_TRUE(c.getter(w)) << where;
        PropertyContext ctx = contextOf(w, c.path);
        // Null and empty go together except for "clamp" as a whole: it gives no value of its own,
        // but with min 3 set below it, it does not count as empty.
        EXPECT_EQ(ctx.property->isValueEmpty(ctx), c.kind == ZRValue::Null && std::string(c.path) != "clamp")
            << where;
    }
}

// Values set through the bindings: refused kinds, values the accessors keep
// in range, keywords the table does not have.
struct SetCase {
    const char* cls;
    const char* lines;
    const char* path;
    ZRValue value;
    // What the set returns. A value that is taken and then limited, or taken without effect, is
    // still accepted.
    bool accepted;
    const char* text; // of the property after the set
};

TEST_F(NumberEditProperties, WrongKindsAndOutOfRangeValues) {
    // Refused sets have to leave the former text, such as "1" for power. Accepted ones may be
    // limited: speed 0 becomes 0.0001 and digits 150.7 becomes 100. In a range the upper end wins:
    // min 10 on 2 to 8 reads 8, and max 1 is kept as 1 although min was 2. Strings are refused by
    // the numbers, but "yes" turns draggable on. "Overlay" is accepted, yet the placement stays
    // "after", as the keyword is lower case. An empty value is refused and does not clear.
    const SetCase cases[] = {
        {"ZRNumberEditInt", "", "digits", str("3"), false, ""},
        {"ZRNumberEditInt", "", "digits", real(150.7), true, "100"},
        {"ZRNumberEditInt", "", "digits", integer(0), true, "0"},
        {"ZRNumberEditInt", "", "clamp", integer(3), false, ""},
        {"ZRNumberEditInt", "", "drag-range", str("1 2"), false, ""},
        {"ZRNumberEditInt", "", "clamp/min", str("3"), false, ""},
        {"ZRNumberEditInt", "", "clamp/min", integer(3), true, "3"},
        {"ZRNumberEditInt", "", "drag-range/max", integer(10), true, "10"},
        {"ZRNumberEditInt", "", "empty-value", ZRValue(), false, ""},
        {"ZRNumberEditFloat", "", "speed", integer(0), true, "0.0001"},
        {"ZRNumberEditFloat", "", "draggable", str("yes"), true, "true"},
        {"ZRNumberEditFloat", "\tdraggable 0\n", "draggable", ZRValue(), false, "false"},
        {"ZRNumberEditFloat", "", "format-str", ZRValue(), false, ""},
        {"ZRNumberEditFloat", "", "power", str("2"), false, "1"},
        {"ZRNumberEditRangeInt", "\trange\n\t\tmin 2\n\t\tmax 8\n", "range/min", integer(10), true, "8"},
        {"ZRNumberEditRangeInt", "\trange\n\t\tmin 2\n\t\tmax 8\n", "range/max", integer(1), true, "1"},
        {"ZRNumberEditRangeInt", "", "range", integer(1), false, ""},
        {"ZRNumberEditRangeInt", "", "range/min", str("1"), false, "0"},
        {"ZRNumberEditSlider", "", "edit-placement", integer(2), false, "after"},
        {"ZRNumberEditSlider", "", "edit-placement", str("overlay"), true, "overlay"},
        {"ZRNumberEditSlider", "\tedit-placement: \"after\"\n", "edit-placement", str("Overlay"), true, "after"},
        {"ZRNumberEditSlider", "", "range/min", integer(5), true, "5"},
        {"ZRNumberEditSlider", "", "wheel", colour(), false, "true"},
        {"ZRNumberEditSlider", "", "placeholder", ZRValue(), false, ""},
    };
    for (const SetCase& c : cases) {
        ZRWidget* w = inflate(std::string(c.cls) + "\n" + c.lines);
        ASSERT_NE(w, nullptr) << c.cls;
        const std::string where = std::string(c.cls) + " " + c.path;
        // The set has to come before the text is read, as c.text is the state it leaves behind,
        // also where it is refused.
        EXPECT_EQ(set(w, c.path, c.value), c.accepted) << where;
        EXPECT_EQ(text(w, c.path), c.text) << where;
    }
}

TEST_F(NumberEditProperties, CompositeMembersOnTheirOwnAndByTreeWalk) {
    auto* e = typedCast<ZRNumberEditInt>(inflate("ZRNumberEditInt\n"));
    ASSERT_NE(e, nullptr);
    PropertyContext top = contextOf(e, "clamp");
    PropertyContext minCtx = contextOf(e, "clamp/min");
    // The steps from the composite down to the member, here just one. The walk starts at the
    // composite and is given the chain with its length.
    PropertyContext chain[1] = {minCtx};
    // The walk takes the address of a raw value, so its type has to be that of the member: int for
    // this edit.
    int three = 3;
    EXPECT_FALSE(top.property->treeWalkStart(top, chain, 1, PropertyBase::SetValue, &three))
        << "a walk cannot set a bound that is not set";
    // The refused walk must not have created the bound on its way.
    EXPECT_FALSE(e->getClampLow());
    ASSERT_TRUE(set(e, "clamp/min", integer(3)));
    ASSERT_TRUE(set(e, "clamp/max", integer(9)));
    int seven = 7;
    // The low bound exists now, so the same walk that failed before succeeds and replaces 3 by 7.
    ASSERT_TRUE(top.property->treeWalkStart(top, chain, 1, PropertyBase::SetValue, &seven));
    EXPECT_EQ(e->getClampLow(), 7);
    // Clears one bound of the clamp; the other has to stay at 9.
    minCtx.property->clearValue(minCtx);
    EXPECT_FALSE(e->getClampLow());
    EXPECT_EQ(e->getClampHigh(), 9);

    // The drag range: cleared whole, or left at zeros by clearing a member.
    PropertyContext range = contextOf(e, "drag-range");
    ASSERT_TRUE(set(e, "drag-range/min", integer(5)));
    // Setting one member of an absent range creates the range with the other end at 0. The result,
    // 5 to 0, is kept as it is and not put in order, unlike the value of a range edit.
    EXPECT_EQ(e->getDragRange(), RangeI(5, 0));
    range.property->clearValue(range);
    EXPECT_FALSE(e->getDragRange());
    PropertyContext maxCtx = contextOf(e, "drag-range/max");
    PropertyContext rangeChain[1] = {maxCtx};
    // Refused because the range was cleared just above; a walk changes a range that is there but
    // does not create one.
    EXPECT_FALSE(range.property->treeWalkStart(range, rangeChain, 1, PropertyBase::SetValue, &seven));
    // Clearing a member does create the absent range, as 0 to 0. That is what lets the next walk
    // succeed and give 0 to 7, with the same contexts as before.
    maxCtx.property->clearValue(maxCtx);
    EXPECT_EQ(e->getDragRange(), RangeI(0, 0));
    ASSERT_TRUE(range.property->treeWalkStart(range, rangeChain, 1, PropertyBase::SetValue, &seven));
    EXPECT_EQ(e->getDragRange(), RangeI(0, 7));

    // Clearing a range edit's member changes nothing and sends no event.
    auto* r = typedCast<ZRNumberEditRangeT<int>>(inflate("ZRNumberEditRangeInt\n\trange\n\t\tmin 2\n\t\tmax 8\n"));
    ASSERT_NE(r, nullptr);
    int events = 0;
    // The comma expression counts a Changed event and then returns false, so the handler never
    // claims an event.
    r->addEventHandler([&](ZRWidget*, const WidgetEvent& ev) { return events += ev.type == EventType::Changed, false; },
                       8);
    PropertyContext rmin = contextOf(r, "range/min");
    rmin.property->clearValue(rmin);
    EXPECT_EQ(r->getValueRange(), RangeI(2, 8));
    EXPECT_EQ(events, 0);

    // The slider falls back to its clamp when its range is cleared.
    auto* s = typedCast<ZRNumberEditSlider>(
        inflate("ZRNumberEditSlider\n\tclamp\n\t\tmin 0\n\t\tmax 10\n\trange\n\t\tmin 2\n\t\tmax 4\n"));
    ASSERT_NE(s, nullptr);
    // With both set, the slider's own range goes before its clamp, so 2 to 4 is in effect and not
    // 0 to 10.
    EXPECT_EQ(s->getEffectiveRange(), RangeD(2, 4));
    PropertyContext sr = contextOf(s, "range");
    sr.property->clearValue(sr);
    EXPECT_EQ(s->getEffectiveRange(), RangeD(0, 10));
}

// The keys of a resource written back from the widget's values give the
// resource again.
TEST_F(NumberEditProperties, InflatedResourcesSerializeBackUnchanged) {
    // Written the way the serializer spells values, since the comparison is by exact text: "false"
    // and not 0, and edit-placement without colon or quotes. Both would load in the other spelling
    // too, but would not come back the same.
    const char* resources[] = {
        "ZRNumberEditInt\n\tclamp\n\t\tmin 3\n\tdrag-range\n\t\tmin 2\n\t\tmax 40\n\tdrag-clamp false\n"
        "\tdigits 2\n\tempty-value 4\n\tformat-str %dpx\n\tdraggable false\n\tpower 2.5\n\tspeed 0.5\n",
        "ZRNumberEditFloat\n\tclamp\n\t\tmin -1.5\n\t\tmax 10\n\tdrag-range\n\t\tmin 0\n\t\tmax 50\n"
        "\tempty-value 0.5\n\tpower 2\n",
        "ZRNumberEditDropdown\n\tclamp\n\t\tmax 4\n\tdigits 3\n\tspeed 2\n",
        "ZRNumberEditRangeInt\n\trange\n\t\tmin 2\n\t\tmax 8\n\tformat-str %d%%\n",
        "ZRNumberEditRangeFloat\n\trange\n\t\tmin 0.25\n\t\tmax 8\n",
        "ZRNumberEditSlider\n\tedit-placement overlay\n\tclamp\n\t\tmin 0\n\t\tmax 10\n\trange\n\t\tmin 1\n"
        "\t\tmax 5\n\tpower 3\n\tdigits 2\n\tempty-value 0\n\tplaceholder none\n\tformat-str %.1f\n"
        "\tfocus-select-all true\n\twheel false\n",
    };
    PropertySerializer serializer(qk::DimensionConverter{96, 96});
    for (const char* resource : resources) {
        ZRWidget* w = inflate(resource);
        ASSERT_NE(w, nullptr) << resource;
        ZRNode source;
        // The parsed source lends only its class name and the names of its keys, in their order.
        // The values in the written tree come from the widget, so a key that was not applied shows
        // up as a difference.
        ASSERT_TRUE(source.readStringData(resource, NodeReadFlags::None));
        ZRNode written;
        written.setName(source.getFirstChild()->getName());
        for (ZRNode* key = source.getFirstChild()->getFirstChild(); key != nullptr; key = key->getNextSibling()) {
            auto* node = new ZRNode();
            node->setName(key->getName());
            written.addChild(node);
            // Fills the node and, for a composite, the nodes of its members. An unset bound has to
            // be left out: the first resource gives just "min 3" under its clamp, and a "max" line
            // would break the match.
            serializer.setNodeValueRecursive(node, contextOf(w, std::string(key->getName())));
        }
        EXPECT_EQ(std::string(PropertySerializer::serializeNodeTree(&written).view()), resource);
    }
}

} // namespace
} // namespace zr::test
