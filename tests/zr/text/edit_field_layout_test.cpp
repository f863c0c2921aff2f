/*
 * Measures edit fields and builds them from resource text, in two fixtures that share the base
 * fixture's panel and field. The layout tests ask the viewport for its preferred size, then the
 * whole field, which adds padding and a scrollbar to that. The resource tests parse tab-indented
 * text into a field and read the result back through getters, the property table and the child
 * widgets. Text or settings have to be settled before sizes or positions are read. Expected sizes
 * are built from the measured line height, so they hold for whatever font is loaded.
 */
#include "edit_field_fixture.h"
#include "support/property_table.h"
#include "zr/controls/zr_button.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Asks the viewport directly, so that the field's own padding and scrollbar stay out of the
// numbers.
class EditFieldLayout : public EditFieldFixture {
protected:
    // Settles the field first, so the size reflects the text and flags set just before the call.
    // Height is left unconstrained; width is narrowed to 16 bits, so it has to fit that range.
    // Leaving it out means the width is unknown.
    PreferredSize measure(ZREditFieldCustom* f, int width = SizeConstraints::kNone) {
        settle(f);
        return f->viewport().onCalculatePreferredContentSize(SizeConstraints{uint16_t(width), SizeConstraints::kNone});
    }
};

// Walks the sizing modes from fixed defaults to content-driven sizes. Without adapt the text has
// no influence: sixty characters on a single line still ask for width 0 and one line height.
TEST_F(EditFieldLayout, PreferredSizeOfTheViewport) {
    const int lh = lineHeight();
    ASSERT_GT(lh, 0);
    const std::string longText(60, 'x');
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    struct Case {
        const char* name;
        bool multiline, wrap, adapt, tight;
        std::string text;
        int constraint;
        // -1: the content's own width
        int prefWidth, minHeight, prefHeight, maxHeight;
        // Is 2 in exactly the rows that both adapt and wrap, where the height follows from the
        // width asked for, and 0 in the others.
        uint32_t dependency;
    };
    // Negative entries select a kind of check instead of a value. Width -1 means the engine's
    // padded content width, and -3 a width between half the constraint and all of it. Height -2
    // means wrapped text, whose three heights must agree. At 120 the long sentence breaks and
    // claims all 120, while "ab" fits on one line and keeps its own width.
    const Case cases[] = {
        {"single line ignores its text", false, false, false, false, longText, SizeConstraints::kNone, 0, lh, lh, lh,
         0},
        {"multi-line: ten lines wide, five high", true, false, false, false, "", SizeConstraints::kNone, 10 * lh, lh,
         5 * lh, 10000, 0},
        {"adapt without wrap: the text's width", true, false, true, false, "abc", SizeConstraints::kNone, -1, lh, lh,
         lh, 0},
        {"adapt and wrap, known width: the whole width", true, true, true, false, words, 120, 120, -2, -2, -2, 2},
        {"adapt and wrap, tight: the widest line", true, true, true, true, words, 120, -3, -2, -2, -2, 2},
        {"adapt and wrap, one short line", true, true, true, false, "ab", 120, -1, lh, lh, lh, 2},
    };
    // Every row gets a new field, so no flag or text carries over from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZREditField* f = makeField({0, 100, 300, 100});
        f->setMultiline(c.multiline);
        f->setWrapping(c.wrap);
        f->setAdaptToContentSize(c.adapt);
        f->setTightWrap(c.tight);
        f->setText(c.text.c_str());
        // Remembered because measuring at 120 has to lay the text out at another width; the last
        // check of the loop proves the old width is put back.
        const int oldLayoutWidth = f->engine().layoutWidth;
        const PreferredSize s = measure(f, c.constraint);
        // Read after measuring, since that call settles the field and the content size is then
        // current for this row's text.
        const int content = f->engine().getPaddedContentSize().x;
        if (c.prefWidth == -1) EXPECT_EQ(s.prefWidth, content);
        else if (c.prefWidth == -3) {
            // For the constraint of 120 the tight width must lie strictly between 60 and 120:
            // narrower than the space offered, yet wide enough to show that lines were filled
            // before they broke.
            EXPECT_LT(s.prefWidth, c.constraint);
            EXPECT_GT(s.prefWidth, c.constraint / 2);
        } else {
            EXPECT_EQ(s.prefWidth, c.prefWidth);
        }
        if (c.minHeight == -2) {
            // Wrapped onto several lines at the asked width.
            EXPECT_GT(s.prefHeight, 2 * lh);
            // Once the width is fixed, wrapped text has one possible height, so minimum, preferred
            // and maximum are the same.
            EXPECT_EQ(s.minHeight, s.prefHeight);
            EXPECT_EQ(s.maxHeight, s.prefHeight);
        } else {
            // A multi-line field keeps room above its first line for tall marks.
            const int room = f->engine().paddingTop;
            EXPECT_EQ(room > 0, c.multiline);
            EXPECT_EQ(s.minHeight, c.minHeight + room);
            EXPECT_EQ(s.prefHeight, c.prefHeight + room);
            // The 10000 ceiling is not raised by the room. With a line height of 20 and a room of
            // 4, the plain multi-line row gives 24, 104 and 10000.
            EXPECT_EQ(s.maxHeight, c.maxHeight + (c.maxHeight < 10000 ? room : 0));
        }
        EXPECT_EQ(s.maxWidth, 10000);
        EXPECT_EQ(s.dependency, c.dependency);
        EXPECT_EQ(f->engine().layoutWidth, oldLayoutWidth) << "measuring leaves the layout as it was";
    }
}

// With no width constraint, wrapping needs some width to break at, and the virtual width supplies
// it. The fixture's field starts at 250, so that is the first limit tested.
TEST_F(EditFieldLayout, WrappedTextOfUnknownWidthIsMeasuredAtTheVirtualWidth) {
    const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron";
    field->setMultiline(true);
    field->setWrapping(true);
    field->setAdaptToContentSize(true);
    field->setText(words.c_str());
    const PreferredSize at250 = measure(field);
    EXPECT_LE(at250.prefWidth, 250);
    // The lower bound rules out a field that satisfies the limit merely by breaking much too
    // early.
    EXPECT_GT(at250.prefWidth, 200);
    field->setVirtualWidth(120);
    const PreferredSize at120 = measure(field);
    EXPECT_LE(at120.prefWidth, 120);
    EXPECT_GT(at120.prefHeight, at250.prefHeight) << "narrower: more lines";
}

// Checks the sizes the field itself reports, which come on top of the viewport's numbers tested
// above.
TEST_F(EditFieldLayout, FieldAddsPaddingAndThePresentScrollbar) {
    // The four insets differ so that a mix-up shows: 3 and 5 count towards the width, 2 and 4
    // towards the height.
    field->setPadding(qk::EdgeInset(3, 2, 5, 4));
    const PreferredSize single = field->getPreferredSize(SizeConstraints{});
    EXPECT_EQ(single.prefHeight, lineHeight() + 2 + 4);
    EXPECT_EQ(single.maxHeight, single.minHeight) << "a single-line field never grows vertically";
    field->setMultiline(true);
    const int bar = field->verticalScrollbar().getPreferredSize(SizeConstraints{}).prefWidth;
    // A bar of zero width would let the sum below pass without showing that the bar was counted.
    ASSERT_GT(bar, 0);
    const PreferredSize multi = field->getPreferredSize(SizeConstraints{});
    // With a line height of 20 and a bar of 12, this is 200 + 12 + 3 + 5 = 220.
    EXPECT_EQ(multi.prefWidth, 10 * lineHeight() + bar + 3 + 5);
}

// Builds fields from resource text, with the widget types registered before any text is read.
class EditFieldResource : public EditFieldFixture {
protected:
    // Registration comes before the first inflate because the text names its widgets, such as
    // ZRButton, by type. The base set-up runs first and provides the panel that inflate attaches
    // to.
    void SetUp() override {
        EditFieldFixture::SetUp();
        registerDefaultWidgets();
        registerEditFieldWidgets();
    }
    // Puts the body under a "ZREditField" line, so each line of it needs at least one leading tab
    // to belong to the field. Every call adds its own holder to the panel, which makes the
    // holder's first child the field just built. Callers assert that the result is not null before
    // using it.
    ZREditField* inflate(const std::string& body) {
        ZRWidget* holder = new ZRWidget();
        holder->setRect(0, 200, 300, 100);
        panel->addChildRelative(holder, WidgetZRel::Before, nullptr);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(holder, "ZREditField\n" + body));
        return typedCast<ZREditField>(holder->getFirstChild());
    }
};

// One text sets many keywords at once, and each is read back through its getter, which also shows
// that they do not undo one another.
TEST_F(EditFieldResource, KeywordsSetTheField) {
    ZREditField* f = inflate("\tmultiline 1\n\twrap 1\n\tadapt-to-content 1\n\treadonly 1\n\tno-menu 1\n"
                             "\twheel-zoom 1\n\tclear-button 1\n\tstyling 1\n\twhitespace all\n\ttight-wrap 1\n"
                             "\tfocus-select-all 1\n\toverflow-fadeout 1\n\tline-spacing 0.5\n\ttype search\n"
                             "\tplaceholder: \"Find\"\n\thide-scrollbar 1\n");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->getMultiline());
    EXPECT_TRUE(f->getWrapping());
    EXPECT_TRUE(f->getAdaptToContentSize());
    EXPECT_TRUE(f->getReadOnly());
    EXPECT_TRUE(f->getNoContextMenu());
    EXPECT_TRUE(f->getEnableWheelZoom());
    EXPECT_TRUE(f->getClearButton());
    EXPECT_TRUE(f->getStyling());
    EXPECT_EQ(f->getWhitespaceVisibility(), WhiteSpaceVisibility::All);
    EXPECT_TRUE(f->getTightWrap());
    EXPECT_TRUE(f->getFocusSelectAll());
    EXPECT_TRUE(f->getPaintOverflowFadeout());
    EXPECT_FLOAT_EQ(f->getLineSpacing(), 0.5f);
    EXPECT_EQ(f->getEditType(), EditType::Search);
    // The type also reaches styling, as a class on the CSS node, so a style sheet can tell a
    // search field apart.
    EXPECT_TRUE(f->getCSSNode().hasClass(makeZRID("edit-type-search")));
    EXPECT_EQ(f->getPlaceholderText().toString(), "Find");
    EXPECT_TRUE(f->getHideScrollbar());
}

// Covers fallbacks and spellings: an unknown type ends as Text, "300px" and a bare "300" both give
// 300, and a row that leaves the virtual width out gets 250.
TEST_F(EditFieldResource, TypesAndWidthsFromText) {
    struct Case {
        const char* body;
        EditType type;
        int virtualWidth;
        const char* placeholder;
    };
    const Case cases[] = {
        {"\ttype password\n", EditType::Password, 250, ""},
        {"\ttype frobnicate\n", EditType::Text, 250, ""},
        {"\tvirtual-width 300px\n", EditType::Text, 300, ""},
        {"\tvirtual-width 300\n", EditType::Text, 300, ""},
        {"\tplaceholder: \"\"\n", EditType::Text, 250, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ZREditField* f = inflate(c.body);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getEditType(), c.type);
        // The engine keeps its own password flag, which has to follow the type in every row,
        // including those that must leave it off.
        EXPECT_EQ(f->engine().password, c.type == EditType::Password);
        EXPECT_EQ(f->getVirtualWidth(), c.virtualWidth);
        EXPECT_EQ(f->getPlaceholderText().toString(), c.placeholder);
    }
}

TEST_F(EditFieldResource, LayoutNodeAddsWidgetsBesideTheText) {
    ZREditField* f = inflate("\tlp\n\t\twidth 300\n\t\theight 30\n\tlayout\n"
                             "\t\tZRButton\n\t\t\tid one\n\t\t\ttext A\n\t\tZRButton\n\t\t\tid two\n\t\t\ttext B\n");
    ASSERT_NE(f, nullptr);
    // Positions mean nothing until the field has a rectangle and has been laid out, so both happen
    // before any are compared.
    f->setRect(0, 0, 300, 30);
    settle(f);
    ZRBoxLayout& box = f->contentBox();
    // The viewport plus the two buttons. The viewport stays first, which is what puts the buttons
    // to the right of the text.
    ASSERT_EQ(box.getChildCount(), 3);
    EXPECT_EQ(box.getFirstChild(), &f->viewport());
    ZRWidget* one = f->findWidget<ZRButton>(makeZRID("one"));
    ZRWidget* two = f->findWidget<ZRButton>(makeZRID("two"));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->getParent(), &box);
    EXPECT_GE(one->getRect().x, f->viewport().getRect().right()) << "right of the text";
    EXPECT_GE(two->getRect().x, one->getRect().right());
}

// Looks names up among the properties the field type declares itself, then checks the layout
// target and the registry entry.
TEST_F(EditFieldResource, PropertiesAreReflected) {
    const WidgetTypeProperties& props = ZREditField::staticTypeProperties();
    for (const char* name : {"multiline", "hide-scrollbar", "wheel-zoom", "no-menu", "clear-button", "styling",
                             "readonly", "wrap", "whitespace", "adapt-to-content", "tight-wrap", "focus-select-all",
                             "overflow-fadeout", "virtual-width", "placeholder", "type", "line-spacing",
                             "use-select-area"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(props.ownProps.getProp(name), nullptr);
    }
    // Tests one bit, so other hints on the property would not disturb the check.
    EXPECT_NE(props.ownProps.getProp("virtual-width")->hints & HintScaledDimension, 0u);
    const InflateTargetBase* layout = props.inflateTargets.getTarget("layout");
    ASSERT_NE(layout, nullptr);
    // The target is resolved against a live field and must give the very box that contentBox()
    // returns, not a copy.
    EXPECT_EQ(layout->getTarget(field), &field->contentBox());
    EXPECT_EQ(WidgetRegistry::instance().getEntry("ZREditField")->valueKind, uint32_t(ZRValue::String));
}

// Pins keywords, display names, descriptions, kinds and hints, so changing any of them in the
// property table means changing this list too. The second half reads and writes properties through
// their contexts, without the typed setters.
TEST_F(EditFieldResource, PropertyTableKeywordsAndAChildlessLayoutTarget) {
    const WidgetTypeProperties& props = ZREditField::staticTypeProperties();
    test::expectPropertyTable(
        props, ZRWidget::staticTypeProperties(),
        {{"multiline", "Multi-Line", "Allow multiple lines. Also toggles wrapping.", PropertyKind::Bool},
         {"hide-scrollbar", "Hide Scrollbar", "Always hide the scrollbar.", PropertyKind::Bool},
         {"wheel-zoom", "Mouse Wheel Zoom", "Zoom font size with the mouse wheel.", PropertyKind::Bool},
         {"no-menu", "No Context Menu", "Disable the right-click context menu.", PropertyKind::Bool},
         {"clear-button", "Clear Button", "Show a button that clears the text while there is any.",
          PropertyKind::Bool},
         {"styling", "Styling", "Enable text styling support.", PropertyKind::Bool},
         {"readonly", "Read Only",
          "Read only mode. Editing is disabled and caret is hidden, but text can still be selected and copied.",
          PropertyKind::Bool},
         {"wrap", "Text Wrap", "Wrap text when multiline is enabled.", PropertyKind::Bool},
         {"whitespace", "Whitespace", "Whitespace character display mode.", PropertyKind::Enum},
         {"adapt-to-content", "Adapt to Content Size", "Preferred size adapts to the content size.",
          PropertyKind::Bool},
         {"tight-wrap", "Tight Wrap",
          "Preferred width tracks actual wrapped content width instead of stretching to the available width.",
          PropertyKind::Bool},
         {"focus-select-all", "Focus Select All", "Select all text when focused.", PropertyKind::Bool},
         {"overflow-fadeout", "Paint Fadeout", "Paint a fadeout when text overflows.", PropertyKind::Bool},
         {"virtual-width", "Virtual Width",
          "Virtual width used for text layout when adapt-to-content and wrapping are enabled.", PropertyKind::Int,
          HintScaledDimension},
         {"placeholder", "Placeholder Text", "Placeholder text shown when empty.", PropertyKind::String},
         {"type", "Edit Type", "Content type hint for virtual keyboards.", PropertyKind::Enum},
         {"line-spacing", "Line Spacing", "Additional line spacing as a fraction of line height.",
          PropertyKind::Float},
         {"use-select-area", "Use Text Select Area", "Use a text select area from the widget hierarchy.",
          PropertyKind::Bool}},
        "ZREditField");
    EXPECT_EQ(props.valueKind, WidgetTypeProperties::Text);
    const InflateTargetBase* layout = props.inflateTargets.getTarget("layout");
    ASSERT_NE(layout, nullptr);
    // This is why the reflected inflation in the last test creates no button under "layout".
    EXPECT_FALSE(layout->acceptsChildren);
    test::expectKeywords(VirtualEnumInfoT<WhiteSpaceVisibility>::instance(),
                         {{"none", 0}, {"boundary", 1}, {"leading", 2}, {"trailing", 3}, {"all", 4}},
                         test::kSigned32);
    test::expectKeywords(VirtualEnumInfoT<EditType>::instance(),
                         {{"text", 0}, {"search", 1}, {"password", 2}, {"email", 3}, {"phone", 4}, {"url", 5},
                          {"number", 6}},
                         test::kSigned32);

    // Binds a property to the fixture's field, so a write through the context shows up in that
    // field's getters.
    auto ctxOf = [&](const char* key) {
        return PropertyContext(static_cast<ZRWidget*>(field), props.ownProps.getProp(key), 0);
    };
    const PropertyContext type = ctxOf("type");
    EXPECT_TRUE(type.property->setFromVariant(type, test::textValue("password")));
    EXPECT_EQ(field->getEditType(), EditType::Password);
    EXPECT_EQ(type.property->getString(type, false).view(), "password");
    type.property->setFromVariant(type, test::textValue("Password"));
    EXPECT_EQ(field->getEditType(), EditType::Password) << "keywords are case-sensitive";
    // An enum property takes its keyword as text and refuses a number, whereas the string property
    // below accepts 5 and stores "5".
    EXPECT_FALSE(type.property->setFromVariant(type, test::intValue(1)));
    const PropertyContext spacing = ctxOf("line-spacing");
    field->setLineSpacing(1.234567f);
    // Reading back as text rounds to three decimals: 1.234567 becomes 1.235.
    EXPECT_EQ(spacing.property->getString(spacing, false).view(), "1.235");
    const PropertyContext placeholder = ctxOf("placeholder");
    EXPECT_TRUE(placeholder.property->setFromVariant(placeholder, test::intValue(5)));
    EXPECT_EQ(field->getPlaceholderText().toString(), "5");
    // An empty value is refused and leaves the earlier "5" in place instead of clearing it.
    EXPECT_FALSE(placeholder.property->setFromVariant(placeholder, ZRValue()));
    EXPECT_EQ(field->getPlaceholderText().toString(), "5");
}

// Through the reflected inflation, nodes under "layout" only set the box's
// own properties; the field's own reader is what adds widgets beside the text.
TEST_F(EditFieldResource, ReflectedLayoutNodeMakesNoChildren) {
    // No rectangle is set, because only the widget tree is examined here and never a position.
    auto* holder = new ZRWidget();
    panel->addChildRelative(holder, WidgetZRel::Before, nullptr);
    ASSERT_TRUE(autowidgetLoadStringData(
        holder, "ZREditField\n\tlayout\n\t\treverse-order true\n\t\tZRButton\n\t\t\tid inner\n"));
    auto* made = typedCast<ZREditField>(holder->getFirstChild());
    ASSERT_NE(made, nullptr);
    // Shows that the "layout" node was reached and applied, so the absent button below is not just
    // the result of a skipped node.
    EXPECT_TRUE(made->contentBox().getReverseLayoutOrder());
    EXPECT_EQ(made->findWidget<ZRButton>(makeZRID("inner")), nullptr);
    EXPECT_EQ(made->contentBox().getChildCount(), 1) << "the viewport alone";
}

} // namespace
} // namespace zr::test
