/*
 * Checks the table of resource properties that ZRWidget publishes, and the way values pass through
 * it in both directions. Text becomes a typed value in parsed(), propById() finds the table row,
 * and the row's setter writes to the widget named in the PropertyContext; textOf() goes the other
 * way. The table is static and shared by all tests, so a case gets a fresh widget but never a
 * fresh table. The last test looks below the table, at text decoration bits stored in the same
 * word as the widget state.
 */
#include "widget_fixture.h"
#include "zr/resource/parser/resource_id.h"
#include "zr/resource/property/font_style_helper.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/widget_properties.h"

#include <gtest/gtest.h>

#include <string>

namespace zr {
namespace {

using test::WidgetFixture;

// A widget whose value kind can be chosen, holding an int value.
class SyncWidget : public ZRWidget {
    ZR_TYPED_OBJECT(SyncWidget, ZRWidget)

public:
    explicit SyncWidget(ZRValue::Type type) : type(type) {}
    // The chosen type decides which of the three rows with the keyword "value" is published for
    // this widget.
    ZRValue::Type getSyncType() const override { return type; }
    // Just the int accessors are overridden, so bool and double values have to arrive here through
    // the base class.
    void setValue(int v) override { value = v; }
    int getValue() const override { return value; }

    ZRValue::Type type;
    int value = 0;
};

const PropertyList& widgetProps() { return ZRWidget::staticTypeProperties().ownProps; }

// Searches by id, because the keyword is not unique: "value", "value-double" and "value-bool" all
// use the keyword "value", and a keyword lookup would return the first. Returns null when no row
// has the id.
PropertyBase* propById(std::string_view id) {
    const PropertyList& list = widgetProps();
    for (int i = 0; i < list.count(); ++i) {
        if (list.get(i)->id.view() == id) return list.get(i);
    }
    return nullptr;
}

ZRValue parsed(const char* text) {
    ZRValue v;
    // The text itself decides the type of the value: "true" becomes a bool, while several numbers
    // become a list.
    v.setFromStringAuto(qk::ImmutableString(text));
    return v;
}

bool setFrom(ZRWidget& w, const char* id, const ZRValue& value) {
    PropertyBase* p = propById(id);
    // An ASSERT macro returns without a value and does not compile in a function returning bool,
    // so a missing row is reported here and the null check below avoids the call.
    EXPECT_NE(p, nullptr) << id;
    return p != nullptr && p->setFromVariant(PropertyContext(&w, p, 0), value);
}

std::string textOf(ZRWidget& w, const char* id) {
    PropertyBase* p = propById(id);
    // The text is copied into a std::string, so it stays valid after the string returned by
    // getString is gone. An unknown id gives a marker that no expected text matches.
    return p == nullptr ? "<none>" : std::string(p->getString(PropertyContext(&w, p, 0), false).view());
}

using WidgetProperties = WidgetFixture;

TEST_F(WidgetProperties, TableListsEveryPropertyOnceInOrder) {
    struct Row {
        const char* id;
        const char* keyword;
        PropertyKind kind;
        const char* displayName;
        uint32_t hints;
    };
    // The rows are compared by position, so a property added to the table needs its row at the
    // same place here. Keyword and id differ in the rows that share "value".
    const Row rows[] = {
        {"id", "id", PropertyKind::Id, "ID", 0},
        {"group-id", "group-id", PropertyKind::Id, "Group ID", 0},
        {"connection", "connection", PropertyKind::Multi, "Connection", HintApplyAfterAdd},
        {"value", "value", PropertyKind::Int, "Value", 0},
        {"value-double", "value", PropertyKind::Float, "Value", 0},
        {"value-bool", "value", PropertyKind::Bool, "Value", HintToggleSwitch},
        {"is-group-root", "is-group-root", PropertyKind::Bool, "Group Root", 0},
        {"focusable", "focusable", PropertyKind::Bool, "Focusable", 0},
        {"key-click", "key-click", PropertyKind::Bool, "Key Click", 0},
        {"want-long-click", "want-long-click", PropertyKind::Bool, "Long-Click", 0},
        {"ignore-input", "ignore-input", PropertyKind::Bool, "Ignore Input", 0},
        {"inherit-mouse-cursor", "inherit-mouse-cursor", PropertyKind::Bool, "Inherit Mouse Cursor", 0},
        {"ignore-direct-input", "ignore-direct-input", PropertyKind::Bool, "Ignore Direct Input", 0},
        {"no-child-input", "no-child-input", PropertyKind::Bool, "No Input to Children", 0},
        {"no-background", "no-background", PropertyKind::Bool, "Paint No Background", 0},
        {"no-default-focus", "no-default-focus", PropertyKind::Bool, "No Default Focus", 0},
        {"no-key-focus", "no-key-focus", PropertyKind::Bool, "No Key Focus", 0},
        {"no-key-focus-children", "no-key-focus-children", PropertyKind::Bool, "No Key Focus Children", 0},
        {"parent-background", "parent-background", PropertyKind::Bool, "Paint Parent Background", 0},
        {"opacity", "opacity", PropertyKind::Float, "Opacity", 0x08},
        {"text", "text", PropertyKind::String, "Text", 0},
        {"text-align", "text-align", PropertyKind::Enum, "Text Align", 0},
        {"axis", "axis", PropertyKind::Enum, "Axis", 0},
        {"gravity", "gravity", PropertyKind::Flags, "Gravity", 0},
        {"visibility", "visibility", PropertyKind::Enum, "Visibility", 0},
        {"state", "state", PropertyKind::Flags, "State", 0},
        {"tooltip", "tooltip", PropertyKind::String, "Tooltip", 0},
        {"css-class", "css-class", PropertyKind::String, "CSS Class", 0},
        {"font", "font", PropertyKind::Multi, "Font", 0x22},
        {"inherit-font", "inherit-font", PropertyKind::Bool, "Inherit Font", 0},
        {"lp", "lp", PropertyKind::Multi, "Layout Params", 0},
        {"padding", "padding", PropertyKind::Multi, "Padding", 0x30},
        {"render-transform", "render-transform", PropertyKind::Multi, "Render Transform", 0},
        {"rect", "rect", PropertyKind::Multi, "Rect", HintScaledDimension | HintApplyAfterAdd},
    };
    const WidgetTypeProperties& props = ZRWidget::staticTypeProperties();
    // Has to stop the test on a mismatch, since the loop below uses the table's index to read rows
    // and a longer table would run past the end.
    ASSERT_EQ(props.ownProps.count(), int(std::size(rows)));
    EXPECT_EQ(props.childProps.count(), 0);
    EXPECT_TRUE(props.childProps.isChildList);
    EXPECT_TRUE(props.inflateTargets.empty());
    for (int i = 0; i < props.ownProps.count(); ++i) {
        const PropertyBase& p = *props.ownProps.get(i);
        const Row& row = rows[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(p.id.view(), row.id);
        EXPECT_EQ(p.keyword.view(), row.keyword);
        // The hash is taken from the keyword and not from the id, so all three value rows carry
        // the hash of "value".
        EXPECT_EQ(p.keywordHash, PropertyBase::hashKeyword(row.keyword));
        EXPECT_EQ(p.kind, row.kind);
        EXPECT_EQ(p.displayName.view(), row.displayName);
        EXPECT_FALSE(p.description.empty());
        EXPECT_EQ(p.hints, row.hints);
        EXPECT_EQ(p.ownerClassName.view(), "ZRWidget");
        EXPECT_FALSE(p.isChild);
        // True for "rect" and false for every other row.
        EXPECT_EQ(p.writeAsValue, std::string_view(row.id) == "rect");
    }
    // Asking again hands out the same set, not a second copy of each row.
    EXPECT_EQ(&ZRWidget::staticTypeProperties(), &props);
    EXPECT_EQ(props.ownProps.count(), int(std::size(rows)));
}

TEST_F(WidgetProperties, ResourceValuesReachTheWidget) {
    struct Case {
        const char* id;
        const char* text;
        // Usually the same as the text that went in. It differs where the widget limits the value:
        // an opacity of 3 reads back as 1.
        const char* readBack;
    };
    const Case cases[] = {
        {"focusable", "true", "true"},
        {"key-click", "true", "true"},
        {"no-key-focus-children", "true", "true"},
        {"inherit-font", "false", "false"},
        {"opacity", "0.25", "0.25"},
        {"opacity", "3", "1"},
        {"group-id", "7", "7"},
        {"gravity", "right bottom", "right bottom"},
        {"visibility", "gone", "gone"},
        {"tooltip", "Hello", "Hello"},
        {"css-class", "big red", "big red"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.text);
        // A new widget for each case, so that a value left by one case cannot make another pass.
        // The two opacity cases would otherwise share a widget.
        ZRWidget w;
        ASSERT_TRUE(setFrom(w, c.id, parsed(c.text)));
        EXPECT_EQ(textOf(w, c.id), c.readBack);
    }
    ZRWidget w;
    // Set as a string outright, without type detection. The widget does not keep the text but the
    // number resourceId() makes of it.
    ZRValue name;
    name.setString(qk::ImmutableString("ok-button"));
    setFrom(w, "id", name);
    EXPECT_EQ(w.getID(), resourceId("ok-button"));
    setFrom(w, "ignore-direct-input", parsed("true"));
    EXPECT_TRUE(w.getIgnoreDirectInput());
    // The two settings have similar names but separate storage: setting one must leave the other
    // alone.
    EXPECT_FALSE(w.getIgnoreInput());
}

TEST_F(WidgetProperties, ValueIsPublishedForTheWidgetsSyncType) {
    struct Case {
        ZRValue::Type sync;
        const char* published; // null: none of the three
    };
    const Case cases[] = {{ZRValue::Null, nullptr},
                          {ZRValue::String, nullptr},
                          {ZRValue::Int, "value"},
                          {ZRValue::Double, "value-double"},
                          {ZRValue::Bool, "value-bool"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.sync));
        SyncWidget w(c.sync);
        // All three rows are asked every time, so a row that publishes itself alongside the right
        // one fails the test, not just a missing one.
        for (const char* id : {"value", "value-double", "value-bool"}) {
            PropertyBase* p = propById(id);
            ASSERT_NE(p, nullptr);
            const bool expected = c.published != nullptr && std::string_view(id) == c.published;
            EXPECT_EQ(p->publishedCallback(PropertyContext(&w, p, 0)), expected) << id;
        }
    }
    // Without a widget target nothing is published.
    PropertyBase* intValue = propById("value");
    EXPECT_FALSE(intValue->publishedCallback(PropertyContext()));
    // A plain lookup of the shared keyword finds the first one added.
    EXPECT_EQ(widgetProps().getProp("value"), intValue);

    SyncWidget toggle(ZRValue::Bool);
    // The bool is stored through setValue as 1, and the bool row turns that 1 back into "true"
    // when read.
    ASSERT_TRUE(setFrom(toggle, "value-bool", parsed("true")));
    EXPECT_EQ(toggle.value, 1);
    EXPECT_EQ(textOf(toggle, "value-bool"), "true");
    SyncWidget ratio(ZRValue::Double);
    ASSERT_TRUE(setFrom(ratio, "value-double", parsed("2.75")));
    EXPECT_EQ(ratio.value, 2); // the base class passes doubles on as int
}

TEST_F(WidgetProperties, PaddingFromNumbersAndLists) {
    struct Case {
        const char* text;
        float scale;
        qk::EdgeInset expected;
    };
    // Takes the sides in the order in which the resource text lists them, clockwise from the top.
    // Assigning by name keeps the cases independent of the member order of EdgeInset.
    const auto inset = [](int top, int right, int bottom, int left) {
        qk::EdgeInset e;
        e.top = int16_t(top);
        e.right = int16_t(right);
        e.bottom = int16_t(bottom);
        e.left = int16_t(left);
        return e;
    };
    // One number sets all sides; two set top and bottom, then left and right; four go clockwise
    // from the top. Scaled values are rounded, with halves going up: at 1.5 the input 1 2 3 4
    // becomes 1.5, 3, 4.5, 6 and is stored as 2, 3, 5, 6.
    const Case cases[] = {
        {"4", 1.0f, inset(4, 4, 4, 4)},
        {"4", 2.0f, inset(8, 8, 8, 8)},
        {"2 6", 1.0f, inset(2, 6, 2, 6)},
        {"1 2 3 4", 1.0f, inset(1, 2, 3, 4)},
        {"1 2 3 4", 1.5f, inset(2, 3, 5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.scale));
        ZRWidget w;
        // The scale has to be in place first, because the padding is stored in scaled units: "4"
        // at scale 2 is kept as 8.
        w.invokeUIScaleUpdate(c.scale, true);
        // Null means that no padding was ever set, which is different from a padding of zero.
        EXPECT_EQ(SetGetPadding::get(&w), nullptr);
        ASSERT_TRUE(setFrom(w, "padding", parsed(c.text)));
        ASSERT_NE(SetGetPadding::get(&w), nullptr);
        EXPECT_EQ(w.getPadding(), c.expected);
    }
    // Three numbers are not a padding form: the hook leaves the widget alone.
    ZRWidget w;
    setFrom(w, "padding", parsed("1 2 3"));
    EXPECT_EQ(SetGetPadding::get(&w), nullptr);
    // The effective value turns the missing padding into zeros, so callers of this getter need no
    // null check.
    EXPECT_EQ(SetGetPadding::getEffective(&w), qk::EdgeInset());
}

TEST_F(WidgetProperties, RectHooksReadAndWriteFourNumbers) {
    ZRWidget w;
    // With the origin at 0 0 the right and bottom edges equal the width and height, so this case
    // alone cannot tell the two readings apart. The next one can.
    ASSERT_TRUE(setFrom(w, "rect", parsed("0 0 100 20")));
    EXPECT_EQ(w.getRect(), qk::RectT<int>(0, 0, 100, 20));
    // The numbers are a gravity rect: with the default gravity the last two
    // are the right and bottom edges.
    ASSERT_TRUE(setFrom(w, "rect", parsed("5 6 30 40")));
    // Width and height are differences of edges: 30 - 5 = 25 and 40 - 6 = 34.
    EXPECT_EQ(w.getRect(), qk::RectT<int>(5, 6, 25, 34));

    PropertyBase* rect = propById("rect");
    ZRValue read = rect->getVariant(PropertyContext(&w, rect, 0), false);
    // These two checks stop the test, because the lines after them use the array and its four
    // entries. What is read back are the edges 30 and 40 as written, not the size 25 and 34.
    ASSERT_EQ(read.getType(), ZRValue::Array);
    ASSERT_EQ(read.getArray()->count(), 4);
    const int expected[] = {5, 6, 30, 40};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(read.getArray()->getValue(i)->getInt(), expected[i]) << i;

    // Refused forms leave the rectangle as it was; so do numbers no window
    // could hold, which would overflow the gravity arithmetic.
    for (const char* text : {"1 2 3", "1 2 3 4 5", "1 \"two\" 3 4", "7", "2147483647 0 -2147483648 0",
                             "0 1e30 0 0", "0 0 -99999999999 0"}) {
        // The returned bool is left unchecked; the rule tested is that the rectangle keeps its
        // last accepted value.
        setFrom(w, "rect", parsed(text));
        EXPECT_EQ(w.getRect(), qk::RectT<int>(5, 6, 25, 34)) << text;
    }

    ZRWidget scaled;
    scaled.invokeUIScaleUpdate(2.0f, true);
    ASSERT_TRUE(setFrom(scaled, "rect", parsed("10 0 100 -5555")));
    const GravityRect sg = scaled.getGravityRect();
    // The gravity rect holds scaled numbers, so 10 at scale 2 is stored as 20.
    EXPECT_EQ(sg.left, 20);
    EXPECT_EQ(sg.top, 0);
}

TEST_F(WidgetProperties, TextDecorationBitsSitAboveTheStateBits) {
    ZRWidget w;
    // Fills every state bit first, so that a decoration write reaching into the state would show
    // as a lost bit.
    w.setStateRaw(WidgetState(kWidgetStateMask));
    w.setTextDecorationLines(0x7F);
    // The raw state is returned without the decoration bits, though both are set at this point.
    EXPECT_EQ(uint32_t(w.getStateRaw()), kWidgetStateMask);
    EXPECT_EQ(w.getTextDecorationLines(), 0x7F);
    w.setTextDecorationLines(0);
    EXPECT_EQ(uint32_t(w.getStateRaw()), kWidgetStateMask);
    w.setStateRaw(WidgetState(0));
    // Nothing in this test sets this flag, so finding it set would mean that one of the writes
    // above had spilled over.
    EXPECT_FALSE(w.getStateFlag(sflag::kCssRelevance3));

    struct Case {
        bool underline, overline, strikethrough;
        uint8_t lines;
    };
    // Each line style has its own bit: underline 2, overline 4, strikethrough 8, and all three
    // give 2 + 4 + 8 = 14. Reading the style back checks the mapping in the other direction.
    for (const Case& c : {Case{true, false, false, 2}, Case{false, true, false, 4}, Case{false, false, true, 8},
                          Case{true, true, true, 14}}) {
        ZRWidget f;
        FontStyleHelper style;
        style.underline = c.underline;
        style.overline = c.overline;
        style.strikethrough = c.strikethrough;
        FontStyleHelper::set(&f, style);
        EXPECT_EQ(f.getTextDecorationLines(), c.lines);
        const FontStyleHelper back = FontStyleHelper::get(&f);
        EXPECT_EQ(back.underline, c.underline);
        EXPECT_EQ(back.overline, c.overline);
        EXPECT_EQ(back.strikethrough, c.strikethrough);
    }
}

} // namespace
} // namespace zr
