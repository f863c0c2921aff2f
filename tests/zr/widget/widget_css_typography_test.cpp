/*
 * Checks that text properties from a style sheet (spacing, line height, transform, fonts) pass
 * from a widget to those below it, and that a rule can replace one value while the others stay
 * inherited. The tests share a four-widget tree that SetUp builds and settles; a test that adds a
 * widget or changes the hover calls settle() again before it reads the outcome, except where it
 * looks at the state before a frame. Results come from the values pushed into TypeWidget, the
 * typography handle in the CSS node and the widget's font.
 */
#include "styled_frame_fixture.h"
#include "zr/styling/css/style_table.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Keeps what the CSS pass hands it.
class TypeWidget : public FrameWidget {
    ZR_TYPED_OBJECT(TypeWidget, FrameWidget)

public:
    using FrameWidget::FrameWidget;
    void applyCSSEffectiveLetterSpacing(float v) override { letterSpacing = v; }
    void applyCSSEffectiveWordSpacing(float v) override { wordSpacing = v; }
    void applyCSSEffectiveLineHeight(float v) override { lineHeight = v; }
    void applyCSSEffectiveTextTransform(uint8_t transform, uint16_t features) override {
        textTransform = transform;
        fontFeatures = features;
    }

    // -1 marks a value not delivered yet. No spacing or line height in the sheet is negative, so a
    // check made too early fails.
    float letterSpacing = -1, wordSpacing = -1, lineHeight = -1;
    // Wider than the uint8_t and uint16_t that fill them, so -1 stays distinct from whatever the
    // pass hands over.
    int textTransform = -1, fontFeatures = -1;
};

class WidgetCssTypographyTest : public StyledFrameFixture {
protected:
    void SetUp() override {
        StyledFrameFixture::SetUp();
        // .inner sets its own letter spacing but no word spacing or line height, so inner must end
        // with 4px beside the 3px and 1.25 of outer. The hover rule changes both spacing and font
        // size, so one state change tests both.
        useSheet(".outer { letter-spacing: 1.5px; word-spacing: 3px; line-height: 1.25;"
                 "  text-transform: uppercase; font-size: 20px; font-weight: bold }"
                 ".inner { letter-spacing: 4px; font-feature-settings: \"liga\" 0 }"
                 ".inner:hover { letter-spacing: 8px; font-size: 30px }"
                 ".other { text-transform: none }");
        outer = add(root, "outer");
        inner = add(outer, "inner");
        leaf = add(inner, "");
        sibling = add(outer, "other");
        settle();
    }
    TypeWidget* add(ZRWidget* parent, const char* cls) { return addStyled<TypeWidget>(parent, cls); }
    // Reads the code for uppercase from outer's base style instead of naming a number. outer must
    // have its style table by then, so call this after settle().
    uint8_t uppercase() const { return outer->getCSSNode().styleTable->baseStyle()->textTransform; }

    TypeWidget* outer = nullptr;
    TypeWidget* inner = nullptr;
    TypeWidget* leaf = nullptr;
    TypeWidget* sibling = nullptr;
};

TEST_F(WidgetCssTypographyTest, TypographyIsInheritedAndOverriddenPerValue) {
    ASSERT_NE(uppercase(), 0);
    struct Case {
        const TypeWidget* w;
        float letter, word, line;
        bool upper;
    };
    const Case cases[] = {
        {outer, 1.5f, 3, 1.25f, true},
        {inner, 4, 3, 1.25f, true}, // own letter spacing, the rest inherited
        {leaf, 4, 3, 1.25f, true},  // unstyled: all from inner
        {sibling, 1.5f, 3, 1.25f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w->name.empty() ? "leaf" : c.w->name);
        EXPECT_FLOAT_EQ(c.w->letterSpacing, c.letter);
        EXPECT_FLOAT_EQ(c.w->wordSpacing, c.word);
        EXPECT_FLOAT_EQ(c.w->lineHeight, c.line);
        // Comparing with a bool covers both directions: sibling's own "none" must differ from
        // uppercase() although its spacing is inherited.
        EXPECT_EQ(c.w->textTransform == uppercase(), c.upper);
        // Reads the same values through the node's handle, so a difference between what the widget
        // received and what the style context holds shows up.
        const css::StyleContext::Typography t = styles.typography(c.w->getCSSNode().typography);
        EXPECT_FLOAT_EQ(t.letterSpacing, c.letter) << "the node's interned typography";
        EXPECT_FLOAT_EQ(t.lineHeight, c.line);
    }
    EXPECT_EQ(leaf->getCSSNode().typography, inner->getCSSNode().typography)
        << "an unstyled child shares the handle";
    EXPECT_EQ(root->getCSSNode().typography, 0) << "the root keeps the defaults";
    EXPECT_NE(inner->fontFeatures, 0) << "font features reach the widget as a handle";
    // Values go down the tree, not up: inner's font features leave outer at handle 0.
    EXPECT_EQ(outer->fontFeatures, 0);
}

TEST_F(WidgetCssTypographyTest, FontsReachTheWidgetsBelow) {
    EXPECT_FLOAT_EQ(leaf->getFontSpec().getSize(), 20.0f);
    EXPECT_EQ(leaf->getFontSpec().weight(), FontWeight::Bold);
    EXPECT_FLOAT_EQ(sibling->getFontSpec().getSize(), 20.0f);
}

TEST_F(WidgetCssTypographyTest, AHoverThatChangesTypographyRestylesTheSubtree) {
    // The counter is static and shared by the widgets, so only its growth past this value says
    // anything.
    const uint64_t recomputed = ZRWidget::ms_stylesRecomputed;
    inner->setState(WidgetState::Hovered, true);
    settle();
    EXPECT_GT(ZRWidget::ms_stylesRecomputed, recomputed);
    EXPECT_FLOAT_EQ(inner->letterSpacing, 8);
    EXPECT_FLOAT_EQ(leaf->letterSpacing, 8) << "the child inherits from the hovered variant";
    EXPECT_FLOAT_EQ(leaf->getFontSpec().getSize(), 30.0f);
    EXPECT_FLOAT_EQ(sibling->letterSpacing, 1.5f);

    inner->setState(WidgetState::Hovered, false);
    settle();
    EXPECT_FLOAT_EQ(leaf->letterSpacing, 4);
    EXPECT_FLOAT_EQ(leaf->getFontSpec().getSize(), 20.0f);
}

TEST_F(WidgetCssTypographyTest, HoveringInsideAWidgetWithHoverTypographyRestylesItsSubtree) {
    // leaf has no hover rule. The hover chain carries the hover up to inner, whose spacing goes
    // from 4 to 8, and leaf then inherits the 8.
    ZRWidget::setHoveredWidget(leaf, false);
    ZRWidget::updateHoverChain(false);
    settle();
    EXPECT_FLOAT_EQ(inner->letterSpacing, 8) << "a hovered child shows the hovered variant";
    EXPECT_FLOAT_EQ(leaf->letterSpacing, 8);
    EXPECT_FLOAT_EQ(leaf->getFontSpec().getSize(), 30.0f);
    // sibling is below outer but outside inner, so inner drops out of the chain.
    ZRWidget::setHoveredWidget(sibling, false);
    ZRWidget::updateHoverChain(false);
    settle();
    EXPECT_FLOAT_EQ(leaf->letterSpacing, 4) << "leaving the hover restores it";
    EXPECT_FLOAT_EQ(leaf->getFontSpec().getSize(), 20.0f);
}

TEST_F(WidgetCssTypographyTest, MeasuringBeforeTheFrameComputesTheStyleFirst) {
    // Has class outer but sits below inner, so its own 1.5px must win over the inherited 4px.
    TypeWidget* late = add(inner, "outer");
    EXPECT_TRUE(late->getFlag(wflag::kCssDirty));
    late->ensureCSSUpdated();
    EXPECT_FALSE(late->getFlag(wflag::kCssDirty));
    EXPECT_FLOAT_EQ(late->letterSpacing, 1.5f);
    EXPECT_FLOAT_EQ(late->lineHeight, 1.25f);
    // Neither a second call nor the frame that follows may alter the value.
    late->ensureCSSUpdated();
    settle();
    EXPECT_FLOAT_EQ(late->letterSpacing, 1.5f);
}

TEST_F(WidgetCssTypographyTest, AFontAskedForBeforeTheFirstStyleTakesTheStylesFont) {
    // A popup measures its text as soon as it is added, before any pass
    // has styled it.
    TypeWidget* early = add(root, "outer");
    const float unstyled = early->getFontSpec().getSize();
    // If the unstyled size were 20 already, the check after settle() would prove nothing.
    ASSERT_NE(unstyled, 20.0f);
    settle();
    EXPECT_FLOAT_EQ(early->getFontSpec().getSize(), 20.0f);
    EXPECT_EQ(early->getFontSpec().weight(), FontWeight::Bold);
}

} // namespace
} // namespace zr::test
