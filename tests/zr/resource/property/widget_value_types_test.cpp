/*
 * Checks the font and layout value types as a property system sees them: values are written and
 * read through property contexts, then compared with what the widget itself stores. The fixture's
 * helpers build a context for the whole font or layout property and step down to one member, so a
 * test can name a single keyword such as size. Plain reads show what was set on the widget, while
 * effective reads also bring in inherited fonts or measured sizes. The property objects are built
 * once and shared by the tests; the widgets are created anew in each test.
 */
#include "support/runtime_fixture.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/resource/property/effective_layout_params.h"
#include "zr/resource/property/font_style_helper.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <string>

namespace zr {
namespace {

// A widget that measures to a fixed size and counts its measurements.
struct Measured : ZRWidget {
    // Records the constraints and the call count, so a test can tell whether the layout code
    // measured at all and what it asked for.
    PreferredSize getPreferredSize(SizeConstraints constraints) override {
        ++measurements;
        seen = constraints;
        return size;
    }
    PreferredSize size;
    SizeConstraints seen;
    int measurements = 0;
};

// The widget properties the font and layout value types serve, registered
// the way the widget's own list registers them.
struct WidgetProps {
    // One set serves the whole run, so the property addresses placed in contexts stay valid from
    // test to test.
    static WidgetProps& get() {
        static WidgetProps props;
        return props;
    }
    WidgetProps() {
        // Gives effective reads a source of their own. Without it the property would have only its
        // plain getter, which reports what is set on the widget.
        font.effectiveGetter = &FontStyleHelper::getEffective;
        lp.effectiveGetter = &EffectiveLayoutParams::get;
    }

    // A data member cannot be declared with auto, so the type is spelled by repeating the
    // initializer inside decltype. Both copies have to be changed together.
    decltype(makeProperty("font", &FontStyleHelper::set, &FontStyleHelper::get)) font =
        makeProperty("font", &FontStyleHelper::set, &FontStyleHelper::get);
    decltype(makeProperty("inherit-font", &ZRWidget::setInheritFont, &ZRWidget::getInheritFont)) inheritFont =
        makeProperty("inherit-font", &ZRWidget::setInheritFont, &ZRWidget::getInheritFont);
    decltype(makeProperty("lp", &ZRWidget::setLayoutParams, &ZRWidget::getLayoutParams)) lp =
        makeProperty("lp", &ZRWidget::setLayoutParams, &ZRWidget::getLayoutParams);
};

struct WidgetValueTypes : test::RuntimeFixture {
    void TearDown() override {
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }

    // Starts from the context of the whole font property and steps into one member. The result
    // carries that member as its property, so callers need nothing else to read or write it. The
    // check is an EXPECT because gtest's ASSERT macros work only in functions that return void.
    PropertyContext fontMember(ZRWidget& w, const char* keyword) {
        PropertyBase* member = props.font.getSubProps()->getProp(keyword);
        EXPECT_NE(member, nullptr) << keyword;
        return PropertyContext(&w, &props.font, 0).getChildContext(member, 0);
    }
    bool setFont(ZRWidget& w, const char* keyword, const ZRValue& value) {
        PropertyContext c = fontMember(w, keyword);
        return c.property->setFromVariant(c, value);
    }
    // The effective flag picks the source: false reads the widget's own font, true reads the font
    // it ends up with after inheritance.
    std::string fontText(ZRWidget& w, const char* keyword, bool effective = false) {
        PropertyContext c = fontMember(w, keyword);
        return c.property->getString(c, effective).toString();
    }
    // The same two steps as for fonts, starting from the layout property. With the effective flag
    // set, a read can cause the widget to be measured.
    std::string lpText(ZRWidget& w, const char* keyword, bool effective) {
        PropertyBase* member = props.lp.getSubProps()->getProp(keyword);
        PropertyContext c = PropertyContext(&w, &props.lp, 0).getChildContext(member, 0);
        return member->getString(c, effective).toString();
    }
    static ZRValue str(const char* s) { return ZRValue(qk::ImmutableString(s)); }
    static ZRValue num(double d) {
        ZRValue v;
        v.setDouble(d);
        return v;
    }

    WidgetProps& props = WidgetProps::get();
};

TEST_F(WidgetValueTypes, FontMembersRegisterInOrderWithTheirEditorData) {
    const PropertyList* subs = props.font.getSubProps();
    ASSERT_NE(subs, nullptr);
    const char* keywords[] = {"name", "size", "bold", "italic", "underline", "strikethrough", "overline"};
    // Stops the test on a wrong count, so the loop and the fixed indexes below do not run past the
    // list.
    ASSERT_EQ(subs->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(subs->get(i)->keyword.view(), keywords[i]);
        EXPECT_EQ(subs->get(i)->ownerClassName.view(), "FontStyleHelper");
        EXPECT_TRUE(subs->get(i)->hints & HintShowEffective) << keywords[i];
    }
    const PropertyBase* name = subs->get(0);
    EXPECT_EQ(name->kind, PropertyKind::String);
    // Comparing the masked value with the full hint requires every bit of it to be present, where
    // a plain truth test would accept just one.
    EXPECT_EQ(name->hints & HintFontName, uint32_t(HintFontName));
    EXPECT_EQ(name->description.view(), "Font family to use.");
    EXPECT_EQ(subs->get(4)->displayName.view(), "Underline");

    // The cast is not checked at run time. It relies on index 1 being the size member and on that
    // member being mapped as a double.
    auto* size = static_cast<const PropertyMappedT<double>*>(subs->get(1));
    ValueRangeInfo<double> range = size->getValueRangeInfo();
    // These limits describe the editor's range and are not what a variant write applies: the next
    // test writes -3 and gets a size field of 0, not 1.
    EXPECT_EQ(range.clampMin, 1.0);
    EXPECT_FALSE(range.clampMax.has_value());
    ASSERT_TRUE(range.sliderRange.has_value());
    // The upper slider end is no limit on the value, since there is no maximum clamp.
    EXPECT_EQ(range.sliderRange->second, 128.0);
    EXPECT_EQ(range.numDecimalDigits, 1);
}

TEST_F(WidgetValueTypes, FontMembersReachTheWidgetsFontSpec) {
    struct Case {
        const char* keyword;
        ZRValue value;
        const char* readBack; // "" reads as absent
        // Holds the size in quarter units, so 20 is stored as 80.
        int sizeField;
        FontWeight weight;
        FontStyle style;
    };
    // For 13.3 the field is 53.2 cut to 53, which reads back as 53 / 4 = 13.25. For 20000 the
    // product 80000 does not fit, so the field stops at 65535; that is 16383.75, shown with four
    // significant digits as 1.638e+04.
    const Case cases[] = {
        {"size", num(20), "20", 80, FontWeight::Normal, FontStyle::Normal},
        {"size", num(13.3), "13.25", 53, FontWeight::Normal, FontStyle::Normal}, // quarter units, truncated
        {"size", num(-3), "", 0, FontWeight::Normal, FontStyle::Normal},         // clamped to 0, the empty value
        {"size", num(20000), "1.638e+04", 0xFFFF, FontWeight::Normal, FontStyle::Normal},
        {"bold", str("true"), "true", 0, FontWeight::Bold, FontStyle::Normal},
        {"italic", str("yes"), "true", 0, FontWeight::Normal, FontStyle::Italic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + c.value.stringValue().toString());
        // A new widget for each case keeps one write from showing up in the next.
        ZRWidget w;
        ASSERT_TRUE(setFont(w, c.keyword, c.value));
        const FontSpec spec = w.getInlineFontSpec();
        EXPECT_EQ(spec.sizeField(), c.sizeField);
        // Writing any one member settles weight and style too: a size alone leaves both at Normal.
        // Stretch stays Undefined because the font has no member for it.
        EXPECT_EQ(spec.weight(), c.weight);
        EXPECT_EQ(spec.style(), c.style);
        EXPECT_EQ(spec.stretch(), FontStretch::Undefined);
        EXPECT_EQ(spec.family, kFamilyUndefined);
        EXPECT_EQ(fontText(w, c.keyword), c.readBack);
        // No family was named: the name is empty, which is its empty value.
        PropertyContext name = fontMember(w, "name");
        EXPECT_TRUE(name.property->isValueEmpty(name));
    }
}

TEST_F(WidgetValueTypes, MembersWrittenOneByOneKeepEachOther) {
    ZRWidget w;
    // Each write has to carry over the members written before it. Underline is turned on and later
    // off again, with bold and overline set in between, to show that clearing one line leaves the
    // others alone.
    ASSERT_TRUE(setFont(w, "size", num(18)));
    ASSERT_TRUE(setFont(w, "underline", str("true")));
    ASSERT_TRUE(setFont(w, "bold", str("true")));
    ASSERT_TRUE(setFont(w, "overline", str("true")));
    ASSERT_TRUE(setFont(w, "underline", str("false")));

    FontStyleHelper read = FontStyleHelper::get(&w);
    EXPECT_EQ(read.size, 18.0f);
    EXPECT_TRUE(read.bold);
    EXPECT_FALSE(read.italic);
    EXPECT_FALSE(read.underline);
    EXPECT_TRUE(read.overline);
    EXPECT_FALSE(read.strikethrough);
    // The decoration lines live in the widget, not in the font spec.
    EXPECT_EQ(w.getInlineFontSpec().bits, FontStyleHelper::toFontSpec(read).bits);
    // They do not disturb the widget's state bits.
    EXPECT_EQ(w.getStateRaw(), WidgetState::None);
}

TEST_F(WidgetValueTypes, FamilyNamesGoThroughTheFontManager) {
    FontManager& fonts = FontManager::instance();
    // Registers the family first, so the later write by name can resolve to this same handle.
    const FontFamilyHandle known = fonts.ensureFontFamily(qk::ImmutableString("Property Test Sans"));
    // Real families have handles below this constant; the test makes sense only if the name got
    // one.
    ASSERT_LT(known, kFamilyUnknown);

    ZRWidget w;
    ASSERT_TRUE(setFont(w, "name", str("Property Test Sans")));
    EXPECT_EQ(w.getInlineFontSpec().family, known);
    EXPECT_EQ(fontText(w, "name"), "Property Test Sans");

    // An unknown name is accepted by the write, but only the not-found handle is stored. The text
    // itself is lost, so it reads back as "unknown".
    ASSERT_TRUE(setFont(w, "name", str("No Such Family Here")));
    EXPECT_EQ(w.getInlineFontSpec().family, FontManager::kFamilyNotFound);
    EXPECT_EQ(fontText(w, "name"), "unknown");

    ASSERT_TRUE(setFont(w, "name", str("")));
    EXPECT_EQ(w.getInlineFontSpec().family, kFamilyUndefined);
    EXPECT_EQ(fontText(w, "name"), "");
}

TEST_F(WidgetValueTypes, EffectiveFontComesFromTheInheritedSpec) {
    ZRWidget root;
    // The child sets no font of its own, so whatever an effective read returns must come from the
    // root.
    auto* child = new ZRWidget;
    root.addChildRelative(child, WidgetZRel::Before, nullptr);
    FontSpec heavy;
    heavy.setSize(30);
    heavy.setWeight(FontWeight::Black); // 900 shows as bold
    heavy.setStyle(FontStyle::Oblique);
    heavy.setStretch(FontStretch::Normal);
    root.setFontSpec(heavy);

    EXPECT_EQ(fontText(*child, "size"), "");
    EXPECT_EQ(fontText(*child, "size", true), "30");
    EXPECT_EQ(fontText(*child, "bold", true), "true");
    EXPECT_EQ(fontText(*child, "italic", true), "true"); // oblique counts as italic
    // Calling the getter directly must agree with the reads made through the property.
    const FontStyleHelper effective = FontStyleHelper::getEffective(child);
    EXPECT_EQ(effective.size, 30.0f);
    EXPECT_TRUE(effective.bold);
}

TEST_F(WidgetValueTypes, InheritFontSwitch) {
    ZRWidget root;
    // The switch is flipped on the middle widget, the root supplies the font, and the leaf shows
    // whether the change travels further down.
    auto* mid = new ZRWidget;
    auto* leaf = new ZRWidget;
    root.addChildRelative(mid, WidgetZRel::Before, nullptr);
    mid->addChildRelative(leaf, WidgetZRel::Before, nullptr);
    FontSpec big;
    big.setSize(20);
    root.setFontSpec(big);
    PropertyContext c(mid, &props.inheritFont, 0);

    EXPECT_EQ(props.inheritFont.getString(c, false).toString(), "true");
    (void)mid->getFontSpec();
    // Asking for the font spec above fills the cached value and sets this flag. If it were not set
    // here, the checks that follow would prove nothing about when the cache is dropped.
    ASSERT_TRUE(mid->getFlag(wflag::kFontSpecValid));
    // Writing the current value touches nothing.
    ASSERT_TRUE(props.inheritFont.setFromVariant(c, str("true")));
    EXPECT_TRUE(mid->getFlag(wflag::kFontSpecValid));

    ASSERT_TRUE(props.inheritFont.setFromVariant(c, str("false")));
    EXPECT_FALSE(mid->getInheritFont());
    // The cached spec was worked out with the root's font, so it has to be dropped once
    // inheritance stops.
    EXPECT_FALSE(mid->getFlag(wflag::kFontSpecValid));
    EXPECT_FALSE(leaf->getFlag(wflag::kAncestorInlineFont)); // the cut reaches below
    EXPECT_EQ(props.inheritFont.getString(c, false).toString(), "false");

    ASSERT_TRUE(props.inheritFont.setFromVariant(c, str("true")));
    // Turning inheritance back on must restore the leaf's flag as well, since the root's font is
    // again reachable through the middle widget.
    EXPECT_TRUE(leaf->getFlag(wflag::kAncestorInlineFont));
}

TEST_F(WidgetValueTypes, EffectiveLayoutParamsFillUnsetFieldsFromThePreferredSize) {
    Measured w;
    // At a scale of 2, two measured pixels make one design unit. Layout parameters are in design
    // units, so measured values are halved below.
    w.invokeUIScaleUpdate(2.0f, true);
    // The first six values are minimum, preferred and maximum width, then the same three for
    // height.
    w.size = {10, 201, 400, 0, 40, 10000, 0};

    // No layout parameters: all six from the preferred size, in design units.
    LayoutParams all = EffectiveLayoutParams::get(&w);
    EXPECT_EQ(w.seen, SizeConstraints{});
    // The rounding formula gives (10 * 96 + 96) / 192 = 5.5, cut to 5, so an even pixel count
    // comes out as exactly half. Only odd counts are rounded up.
    EXPECT_EQ(all.minWidth, 5);
    EXPECT_EQ(all.prefWidth, 101); // (201 * 96 + 96) / 192
    EXPECT_EQ(all.maxWidth, 200);
    EXPECT_EQ(all.minHeight, 0); // zero stays zero
    EXPECT_EQ(all.prefHeight, 20);
    EXPECT_EQ(all.maxHeight, 5000);
    EXPECT_EQ(lpText(w, "pref-width", false), "");
    EXPECT_EQ(lpText(w, "pref-width", true), "101");

    // Set fields are kept; only the unset ones are measured.
    LayoutParams own;
    // Sets the preferred width alone, leaving minimum and maximum width unset, so measuring is
    // still needed and the minimum again comes out as 5.
    own.prefWidth = 300;
    own.setHeight(50);
    w.setLayoutParams(own);
    LayoutParams mixed = EffectiveLayoutParams::get(&w);
    EXPECT_EQ(mixed.prefWidth, 300);
    EXPECT_EQ(mixed.minWidth, 5);
    EXPECT_EQ(mixed.getHeight(), 50);

    // Width and height both fixed: no measuring at all.
    own.setWidth(120);
    w.setLayoutParams(own);
    // Taken after the parameters are set, so only measuring done by the effective getter would
    // change the count.
    const int before = w.measurements;
    LayoutParams fixed = EffectiveLayoutParams::get(&w);
    EXPECT_EQ(w.measurements, before);
    EXPECT_EQ(fixed.getWidth(), 120);
    EXPECT_EQ(fixed.getHeight(), 50);
}

} // namespace
} // namespace zr
