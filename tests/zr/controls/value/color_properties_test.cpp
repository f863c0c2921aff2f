/*
 * Checks the properties that the colour widgets expose by keyword: which ones each type adds to
 * its base set, what a new widget reads, and which values a setter takes or refuses. The value
 * tests go through the widget registry to find a property and then read or write it as text or as
 * a variant. They compare the result with the widget's own getters, because the colour property
 * and the text in a hex field follow different formatting rules.
 */
#include "number_edit_fixture.h"
#include "support/property_table.h"
#include "zr/controls/value/zr_color_button.h"
#include "zr/controls/value/zr_color_picker.h"
#include "zr/controls/value/zr_color_swatch.h"
#include "zr/controls/value/zr_hex_color_edit_field.h"
#include "zr/controls/zr_button.h"

#include <gtest/gtest.h>
#include <string>

namespace zr::test {
namespace {

constexpr PropertyKind kColor = PropertyKind::Color;
constexpr PropertyKind kBool = PropertyKind::Bool;

// Each table names the set it extends and then the rows the type adds, with keyword, name,
// description and kind. A change to any of these strings in a widget has to be repeated here.
TEST(ColorProperties, TablesFollowTheirBaseSets) {
    expectPropertyTable(ZRColorSwatch::staticTypeProperties(), ZRWidget::staticTypeProperties(),
                        {{"color", "Color", "", kColor}, {"editable", "Editable", "", kBool}},
                        "ZRColorSwatch");
    expectPropertyTable(
        ZRColorButton::staticTypeProperties(), ZRButton::staticTypeProperties(),
        {{"color", "Color", "", kColor},
         {"show-opacity", "Show Opacity", "Show or hide the opacity slider in the popup picker.", kBool},
         {"show-hex", "Show Hex", "Show or hide the hex color edit field in the popup picker.", kBool},
         {"hex-uppercase", "Hex Uppercase", "Use uppercase hex digits in the hex field.", kBool}},
        "ZRColorButton");
    expectPropertyTable(
        ZRColorPicker::staticTypeProperties(), ZRWidget::staticTypeProperties(),
        {{"color", "Color", "", kColor},
         {"show-opacity", "Show Opacity", "Show or hide the opacity slider.", kBool},
         {"show-hex", "Show Hex", "Show or hide the hex color edit field.", kBool},
         {"hex-uppercase", "Hex Uppercase", "Use uppercase hex digits in the hex field.", kBool}},
        "ZRColorPicker");
    // The hex field starts from the plain widget's set, not an edit field's.
    expectPropertyTable(
        ZRHexColorEditField::staticTypeProperties(), ZRWidget::staticTypeProperties(),
        {{"color", "Color", "", kColor},
         {"uppercase", "Uppercase", "Format hex digits as uppercase (A-F) or lowercase (a-f).", kBool},
         {"show-alpha", "Show Alpha", "Include alpha channel in the hex string.", kBool}},
        "ZRHexColorEditField");
}

class ColorPropertyValues : public NumberEditFixture {
protected:
    template <class W> W* make() {
        auto* w = new W();
        panel->addChildRelative(w, WidgetZRel::Before, nullptr);
        w->setRect(10, 10, 200, 30);
        return w;
    }
    // Finds the property through the registry, which is why the tests below call
    // registerValueWidgets() before using the helpers built on this. The keyword must be one that
    // the widget's type has.
    static PropertyContext contextOf(ZRWidget* widget, const char* keyword) {
        const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
        return props.context.getChildContext(props.ownProps.getProp(keyword), 0);
    }
    static std::string text(ZRWidget* widget, const char* keyword) {
        const PropertyContext c = contextOf(widget, keyword);
        return c.property->getString(c, false).toString();
    }
    // Returns whether the property took the value; the tests rely on false meaning that the old
    // value is still in place.
    static bool set(ZRWidget* widget, const char* keyword, const ZRValue& value) {
        const PropertyContext c = contextOf(widget, keyword);
        return c.property->setFromVariant(c, value);
    }
    static ZRValue str(const char* v) { return ZRValue(qk::ImmutableString(v)); }
};

TEST_F(ColorPropertyValues, NewWidgetsReadTheirDefaults) {
    registerValueWidgets();
    auto* field = make<ZRHexColorEditField>();
    // An opaque colour reads without its alpha digits, even though show-alpha is on for this
    // field.
    EXPECT_EQ(text(field, "color"), "#000000");
    EXPECT_EQ(text(field, "uppercase"), "true");
    EXPECT_EQ(text(field, "show-alpha"), "true");
    for (ZRWidget* w :
         {static_cast<ZRWidget*>(make<ZRColorPicker>()), static_cast<ZRWidget*>(make<ZRColorButton>())}) {
        SCOPED_TRACE(w->className());
        EXPECT_EQ(text(w, "show-opacity"), "true");
        EXPECT_EQ(text(w, "show-hex"), "false");
        EXPECT_EQ(text(w, "hex-uppercase"), "true");
        // Read as a variant, the property gives a real colour and not its text form.
        EXPECT_EQ(contextOf(w, "color").property->getVariant(contextOf(w, "color"), false).getType(),
                  ZRValue::Color);
    }
}

TEST_F(ColorPropertyValues, ColourTextIsHashAndUpperCaseHexOrRefused) {
    registerValueWidgets();
    auto* field = make<ZRHexColorEditField>();
    auto* swatch = make<ZRColorSwatch>();
    ASSERT_TRUE(set(swatch, "color", str("#f00")));
    EXPECT_EQ(swatch->getColor().value, qk::Color(255, 0, 0, 255).value);
    // The short form doubles each digit, so #f00 is FF, 00, 00. Reading it back gives the long
    // form.
    EXPECT_EQ(text(swatch, "color"), "#FF0000");

    ASSERT_TRUE(set(field, "color", str("#AABBCCDD")));
    EXPECT_EQ(text(field, "color"), "#AABBCCDD");
    EXPECT_EQ(field->getText().toString(), "#AABBCCDD");
    // The two options change how the field writes its text, not the stored colour. The property
    // therefore still reads #AABBCCDD in the loop below, in upper case and with the DD that the
    // field no longer shows.
    ASSERT_TRUE(set(field, "uppercase", str("no")));
    EXPECT_EQ(field->getText().toString(), "#aabbccdd");
    ASSERT_TRUE(set(field, "show-alpha", str("false")));
    EXPECT_EQ(field->getText().toString(), "#aabbcc");

    ZRValue real, flag, red;
    real.setDouble(1.0);
    flag.setBool(true);
    red.setInt(255);
    struct Refused {
        const char* label;
        ZRValue value;
    };
    // Text needs the hash and a valid number of hex digits, and the other variant types here
    // aren't converted. Every refusal must leave the earlier colour untouched, which is why the
    // value is read again after each attempt.
    Refused refused[] = {{"five digits", str("#12345")},
                         {"a name", str("red")},
                         {"no hash", str("AABBCC")},
                         {"empty", str("")},
                         {"double", real},
                         {"bool", flag},
                         {"null", ZRValue()}};
    for (const Refused& r : refused) {
        EXPECT_FALSE(set(field, "color", r.value)) << r.label;
        EXPECT_EQ(text(field, "color"), "#AABBCCDD") << r.label;
    }
    // An integer is the colour word itself: red with alpha 0.
    ASSERT_TRUE(set(field, "color", red));
    // 255 is 0x000000FF, and red is the lowest byte of the word. Alpha is 0 and not 255, so this
    // time the text does include it.
    EXPECT_EQ(text(field, "color"), "#FF000000");

    ASSERT_TRUE(set(swatch, "editable", str("no")));
    EXPECT_EQ(text(swatch, "editable"), "false");
    ZRValue colour;
    colour.setColor(qk::Color(1, 2, 3, 255));
    // A colour is no yes-or-no value, so the Bool property refuses it, while the text "no" above
    // was understood.
    EXPECT_FALSE(set(swatch, "editable", colour));
}

TEST_F(ColorPropertyValues, APickerWithoutOpacityStoresOpaqueColours) {
    registerValueWidgets();
    auto* picker = make<ZRColorPicker>();
    ASSERT_TRUE(set(picker, "show-opacity", str("false")));
    ASSERT_TRUE(set(picker, "color", str("#11223380")));
    // The 80 is replaced by FF on the way in, and an opaque colour reads with six digits; a stored
    // alpha of 80 would show up as #11223380.
    EXPECT_EQ(text(picker, "color"), "#112233");
}

} // namespace
} // namespace zr::test
