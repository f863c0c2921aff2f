/*
 * Paints a small widget tree into a draw list and checks what was recorded, what was skipped and
 * in which order. paint() resets the list before each run, so command counts describe the latest
 * paint, while the painted counters on the widgets and the static recording counter keep adding up
 * across paints. Where order matters, the tests compare the shared log instead. The last three
 * tests call the opacity, offset and inset calculations directly and paint nothing.
 */
#include "frame_fixture.h"
#include "zr/styling/css/computed_style.h"
#include "zr/widget/widget_css_painter.h"

#include "vg/command_list.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class WidgetPaintTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        listHandle = context->drawLists.alloc(2);
        list = context->drawLists.list(listHandle);
        root->setRect(0, 0, 200, 200);
    }
    void paint(const PaintProps& props = PaintProps()) {
        list->reset();
        root->invokePaint(list, props);
    }
    int countCommands(const DrawList* l, vg::CommandType type) {
        const vg::CommandList* cl = vg::getCommandList(vgContext, l->commandList);
        int n = 0;
        // Commands are packed back to back: a 16-byte header with the type at offset 0 and the
        // payload size at offset 4, then the payload. A command at 0 with 24 payload bytes puts
        // the next one at 40, so leaving out either part of the step would read payload as a
        // header.
        for (uint32_t at = 0; at < cl->commandBufferPos; at += 16 + vg::getAt<uint32_t>(cl->commandBuffer + at, 4))
            n += vg::getAt<uint32_t>(cl->commandBuffer + at, 0) == uint32_t(type);
        return n;
    }

    DrawListHandle listHandle = kNoDrawList;
    DrawList* list = nullptr;
};

TEST_F(WidgetPaintTest, CachedWidgetRecordsOnceThenOnlyAppends) {
    auto* w = addChild(root, "w", {10, 10, 50, 50});
    w->setCacheDrawList(true);
    // The counter is static and shared by all widgets, so the test compares against its starting
    // value and not against zero.
    const uint64_t before = ZRWidget::ms_drawListsRecorded;
    paint();
    paint();
    paint();
    EXPECT_EQ(ZRWidget::ms_drawListsRecorded, before + 1);
    EXPECT_EQ(w->painted, 1);
    EXPECT_EQ(countCommands(list, vg::CommandType::SubmitCommandList), 1) << "the recording is appended";

    PaintProps other;
    other.textColor = 0xFF00FF00u;
    paint(other);
    EXPECT_EQ(ZRWidget::ms_drawListsRecorded, before + 2) << "other paint properties record again";
    w->invalidate();
    paint(other);
    EXPECT_EQ(ZRWidget::ms_drawListsRecorded, before + 3) << "a widget that needs paint records again";
    w->setCacheDrawList(false);
    EXPECT_EQ(w->getCachedDrawList(false), nullptr);
}

TEST_F(WidgetPaintTest, ZeroSizeAndFarAwayChildrenAreNotPainted) {
    auto* zero = addChild(root, "zero", {10, 10, 0, 10});
    auto* far = addChild(root, "far", {1000, 0, 10, 10});
    // Starts 50 past the right edge of the 200 wide root and is still painted, while the child 800
    // past it is not: the cull area reaches beyond the visible one.
    auto* near = addChild(root, "near", {250, 0, 10, 10});
    paint();
    EXPECT_EQ(zero->painted, 0);
    EXPECT_EQ(far->painted, 0);
    EXPECT_EQ(near->painted, 1);
    PaintProps unclipped;
    unclipped.paintChildrenUnclipped = 1;
    paint(unclipped);
    EXPECT_EQ(zero->painted, 0) << "zero width is skipped even unclipped";
    EXPECT_EQ(far->painted, 1);
}

TEST_F(WidgetPaintTest, GroupOpacityPaintsIntoOneLayer) {
    auto* w = addChild(root, "w", {0, 0, 20, 20});
    w->setOpacity(0.5f);
    paint();
    // Opacity alone opens no layer; the layer appears once group opacity is switched on as well.
    EXPECT_EQ(countCommands(list, vg::CommandType::BeginLayer), 0);
    w->setGroupOpacity(true);
    paint();
    EXPECT_EQ(countCommands(list, vg::CommandType::BeginLayer), 1);
    EXPECT_EQ(countCommands(list, vg::CommandType::EndLayer), 1);
}

TEST_F(WidgetPaintTest, FocusRingIsDrawnAfterLaterSiblingsAndCanBeSwitchedOff) {
    // The hook captures nothing, so it reaches the fixture's log through a static pointer, set
    // again on every run.
    static Log* ringLog = nullptr;
    ringLog = &log;
    WidgetCSSPainter painter;
    painter.strokeOutline = [](DrawList*, const qk::RectT<float>&, float, float, qk::Color, const float*) {
        ringLog->push_back("ring");
    };
    WidgetCSSPainter::install(painter);
    auto* a = addChild(root, "a", {0, 0, 20, 20});
    auto* b = addChild(root, "b", {30, 0, 20, 20});
    a->logPasses = b->logPasses = true;
    a->setIsFocusable(true);
    ASSERT_TRUE(ZRWidget::setFocusedWidget(a, FocusReason(0)));
    state->interactionFlags |= WidgetContextState::kFocusVisible;
    ZRWidget::updateFocusChain(true);
    log.clear();
    paint();
    EXPECT_EQ(log, (Log{"a.paint", "b.paint", "ring"}));
    a->setNoDrawDefaultFocus(true);
    log.clear();
    paint();
    EXPECT_EQ(log, (Log{"a.paint", "b.paint"}));
    // The painter is installed globally, so the library one goes back in before the log that the
    // ring hook writes to is gone.
    WidgetCSSPainter::install(WidgetCSSPainter::cssLibrary());
}

TEST_F(WidgetPaintTest, OpacityOfADisabledWidgetUsesTheBuiltInFactor) {
    auto* w = addChild(root, "w", {0, 0, 20, 20});
    EXPECT_FLOAT_EQ(w->calculateOpacityInternal(WidgetState::Disabled), 0.3f);
    EXPECT_FLOAT_EQ(w->calculateOpacityInternal(WidgetState::None), 1.0f);
}

TEST_F(WidgetPaintTest, RelativeOffsetsAndTranslation) {
    auto* parent = addChild(root, "p", {0, 0, 200, 100});
    auto* w = addChild(parent, "w", {5, 5, 10, 10});
    w->setStateFlag(sflag::kRelative, true);
    css::ComputedStyle style;
    style.left = 10;
    style.leftPercent = 1;
    style.leftSet = 1;
    style.right = 7;
    style.rightSet = 1;
    style.translateY = 1.5f;
    // The result includes the widget's own position: x is 5 + 10 % of the parent's 200 = 25, y is
    // 5 + 1.5 * 2 = 8. The scale does not touch the percentage.
    const qk::Vec2T<float> at = w->cssPaintTranslation(&style, 2.0f);
    EXPECT_FLOAT_EQ(at.x, 25.0f) << "left wins over right, 10 % of 200";
    EXPECT_FLOAT_EQ(at.y, 8.0f) << "translation scaled and rounded";
}

TEST_F(WidgetPaintTest, BoxInsetRoundsBordersAndClampsMargins) {
    css::ComputedStyle style;
    style.borderLeftWidth = 1;
    style.borderTopWidth = 1.5f;
    style.marginRight = -4;
    style.marginBottom = 2;
    // At scale 2 the borders give 1 * 2 = 2 and 1.5 * 2 = 3, the bottom margin 2 * 2 = 4, and the
    // negative right margin ends at 0 instead of -8.
    const qk::EdgeInset inset = ZRWidget::boxInsetFromStyle(&style, 2.0f, true, true);
    EXPECT_EQ(inset.left, 2);
    EXPECT_EQ(inset.top, 3);
    EXPECT_EQ(inset.right, 0);
    EXPECT_EQ(inset.bottom, 4);
}

} // namespace
} // namespace zr::test
