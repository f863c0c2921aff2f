/*
 * Checks how the rules of a sheet reach widgets through frames. SetUp() gives the root a style
 * context with one sheet, adds two widgets with classes and runs frames until they rest. The tests
 * then change a class, the hover or the tree, run further frames and read back computed styles,
 * padding, rects, paint flags and the counters of restyles and paints.
 */
#include "frame_fixture.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css/style_table.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class WidgetCssBridgeTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        auto* sheet = new css::StyleSheet();
        css::CSSParser::parse(".btn { background-color: #111111 }"
                              ".btn:hover { background-color: #222222 }"
                              ".plain { padding-left: 2px }"
                              ".wide { padding-left: 12px }"
                              ".abs { position: absolute; left: 10px; right: 10px; top: 5px; height: 20px }",
                              *sheet, &styles, nullptr, nullptr, false, nullptr);
        styles.addProvider(sheet, css::kPriorityApp, true);
        root->setOwnStyleContext(&styles);
        button = addChild(root, "button", {0, 0, 50, 20});
        button->setCSSClassString(qk::ImmutableString("btn"));
        plain = addChild(root, "plain", {60, 0, 50, 20});
        plain->setCSSClassString(qk::ImmutableString("plain"));
        // Several frames, so that styles, layout and paint are at rest before a test takes its
        // counters.
        for (int i = 0; i < 4; ++i)
            runFrame();
    }
    void TearDown() override {
        // The hovered widget is static state of ZRWidget, and the root still refers to styles, a
        // member of this fixture. Both are let go before the base class takes the tree down.
        ZRWidget::setHoveredWidget(nullptr, false);
        root->setOwnStyleContext(nullptr);
        FrameFixture::TearDown();
    }

    css::StyleContext styles;
    FrameWidget* button = nullptr;
    FrameWidget* plain = nullptr;
};

TEST_F(WidgetCssBridgeTest, StylesAreComputedByTheFrame) {
    ASSERT_NE(button->cssStyleForState(WidgetState::None), nullptr);
    // The parsed colour carries full alpha in its top byte: #111111 becomes 0xFF111111.
    EXPECT_EQ(button->cssStyleForState(WidgetState::None)->backgroundColor.value, 0xFF111111u);
    EXPECT_EQ(button->cssStyleForState(WidgetState::Hovered)->backgroundColor.value, 0xFF222222u);
    EXPECT_EQ(plain->getPadding().left, 2);
}

TEST_F(WidgetCssBridgeTest, SteadyFramesRecomputeNothing) {
    // The counter is static and runs on from test to test, so only its difference means anything.
    const uint64_t styled = ZRWidget::ms_stylesRecomputed;
    const int painted = button->painted + plain->painted;
    runFrame();
    runFrame();
    EXPECT_EQ(ZRWidget::ms_stylesRecomputed, styled);
    EXPECT_EQ(button->painted + plain->painted, painted);
}

TEST_F(WidgetCssBridgeTest, HoverRepaintsOnlyAncestorsWhoseStyleReactsToIt) {
    auto* inPlain = addChild(plain, "inPlain", {0, 0, 10, 10});
    auto* inButton = addChild(button, "inButton", {0, 0, 10, 10});
    // The new children cause work of their own; it has to be done before the paint flags can say
    // anything about hover.
    runFrame();
    runFrame();
    runFrame();
    EXPECT_TRUE(button->reactsToHoverState());
    EXPECT_FALSE(plain->reactsToHoverState());

    ZRWidget::setHoveredWidget(inPlain, false);
    // Brings the chain flags up to date without a frame, so that they can be read before a paint
    // clears them.
    ZRWidget::updateHoverChain(false);
    EXPECT_TRUE(plain->getFlag(wflag::kHoverChain));
    EXPECT_FALSE(plain->getFlag(wflag::kNeedsPaint)) << "no rule looks at the hover of .plain";
    // Uses up the first hover, so that the count below sees the second one alone.
    runFrame();

    ZRWidget::setHoveredWidget(inButton, false);
    ZRWidget::updateHoverChain(false);
    EXPECT_TRUE(button->getFlag(wflag::kNeedsPaint)) << ".btn:hover changes its background";
    EXPECT_FALSE(plain->getFlag(wflag::kHoverChain));
    const int buttonPainted = button->painted;
    runFrame();
    EXPECT_EQ(button->painted, buttonPainted + 1);
    EXPECT_NE(uint32_t(button->getAutoState()) & uint32_t(WidgetState::ChildHovered), 0u);
}

TEST_F(WidgetCssBridgeTest, ClassChangeRestylesAndRelaysOut) {
    const uint64_t styled = ZRWidget::ms_stylesRecomputed;
    // .wide replaces .plain, so the left padding goes from 2 to 12 within one frame, and the
    // button keeps its style.
    plain->setCSSClassString(qk::ImmutableString("wide"));
    runFrame();
    EXPECT_GT(ZRWidget::ms_stylesRecomputed, styled);
    EXPECT_EQ(plain->getPadding().left, 12);
    EXPECT_EQ(button->cssStyleForState(WidgetState::None)->backgroundColor.value, 0xFF111111u);
}

TEST_F(WidgetCssBridgeTest, AbsolutelyPositionedWidgetStretchesBetweenItsInsets) {
    auto* panel = addChild(root, "panel", {0, 50, 200, 100});
    auto* box = addChild(panel, "box", {0, 0, 1, 1});
    box->setCSSClassString(qk::ImmutableString("abs"));
    runFrame();
    runFrame();
    // The width is what the insets leave of the panel, 200 - 10 - 10 = 180. The top and height
    // come from the rule, and nothing is left of the 1 by 1 rect given above.
    EXPECT_EQ(box->getRect(), (qk::RectT<int>{10, 5, 180, 20}));
}

} // namespace
} // namespace zr::test
