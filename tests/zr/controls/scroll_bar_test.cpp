/*
 * Drives a horizontal scroll bar inside a 400 by 300 owner and checks its geometry, its clamping
 * and its reaction to the mouse, the wheel and resource text. Changes are observed on the owner,
 * where the bar's Changed events arrive. Input goes in through the io object and is followed by
 * frame() or advance() before results are read. Animations are blocked by the fixture except where
 * a test lifts the block, so a page click normally lands on its target at once.
 */
#include "controls_fixture.h"
#include "support/property_table.h"
#include "zr/controls/zr_scroll_bar.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class ScrollBarTest : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        owner = place(new ZRWidget(), {0, 0, 400, 300});
        watchChanged(owner);
        bar = place(new ZRScrollBar(LayoutAxis::X), {0, 0, 200, 12}, owner);
        // Keeps a full-length thumb shown when there is no range; the limits test switches hiding
        // on to check it.
        bar->setHideFullThumb(false);
    }
    int thumbStart() { return bar->getThumb().getRect().x; }
    ZRWidget* owner = nullptr;
    ZRScrollBar* bar = nullptr;
};

TEST_F(ScrollBarTest, ThumbGeometry) {
    struct Case {
        double min, max, visible, value;
        int track;
        int thumbLength, offset;
        double scale;
    };
    // The thumb takes the share visible / (range + visible) of the track, rounded, and the scale
    // is the remaining track divided by the range. For 0..300 with 100 visible on 200 px: 200 *
    // 100 / 400 = 50, then (200 - 50) / 300 = 0.5, and value 300 sits at 150. In the last row
    // 100.5 rounds to 101, which leaves 100 px for a range of 1.
    const Case cases[] = {
        {0, 100, 100, 0, 200, 100, 0, 1.0},     // half the content shown: scale 1
        {0, 100, 100, 40, 200, 100, 40, 1.0},   // offset follows the value
        {0, 300, 100, 300, 200, 50, 150, 0.5},  // at the end
        {0, 100, 0.001, 50, 200, 0, 100, 2.0},  // no CSS minimum: a zero-length thumb
        {10, 10, 5, 10, 200, 200, 0, 0.0},      // no range: the thumb fills the track
        {0, 100, 0, 100, 200, 0, 200, 0.0},     // no page: minimum length, at the end
        {0, 100, 0, 20, 200, 0, 0, 0.0},        // no page, not at the end
        {0, 1, 1, 1, 201, 101, 100, 100.0},     // rounds halves away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " visible " << c.visible << " value " << c.value);
        bar->setRect(0, 0, c.track, 12);
        // Limits go before the value, because the value is clamped to whatever limits are in
        // force: 300 would be cut to 100 by the limits of the row before.
        bar->setLimits(c.min, c.max, c.visible);
        bar->setValueDouble(c.value);
        const ZRScrollBar::Positions p = bar->calculatePositions();
        EXPECT_EQ(p.trackLength, c.track);
        EXPECT_EQ(p.thumbLength, c.thumbLength);
        EXPECT_EQ(p.thumbRect.x, c.offset);
        EXPECT_DOUBLE_EQ(p.scale, c.scale);
        EXPECT_EQ(bar->getThumb().getRect(), p.thumbRect);
    }
}

TEST_F(ScrollBarTest, LimitsClampAndAnnounceOnlyChanges) {
    bar->setLimits(0, 100, 50);
    bar->setValueDouble(80);
    changedTargets.clear();
    bar->setLimits(0, 100, 50);
    EXPECT_TRUE(changedTargets.empty()) << "the same limits twice send nothing";
    // The value 80 no longer fits and drops to 60. The visible amount does not lower the reachable
    // maximum, or it would be 10.
    bar->setLimits(0, 60, 50);
    EXPECT_EQ(bar->getValueDouble(), 60);
    EXPECT_EQ(changedFrom(bar), 1) << "the re-clamped value is announced";
    // A maximum below the minimum is raised to it and a negative visible amount becomes 0, so the
    // range collapses to 10..10 and pins every value set below at 10.
    bar->setLimits(10, 5, -3);
    EXPECT_EQ(bar->getMaximum(), 10);
    EXPECT_EQ(bar->getVisibleAmount(), 0);
    EXPECT_EQ(bar->getValueDouble(), 10);
    bar->setValueDouble(-100);
    EXPECT_EQ(bar->getValueDouble(), 10);
    bar->setHideFullThumb(true);
    EXPECT_EQ(bar->getThumb().getVisibility(), Visibility::Invisible) << "no range: the full thumb hides";
    bar->setValueDouble(2.5);
    EXPECT_EQ(bar->getValue(), 10);
    bar->setLimits(0, 10, 1);
    bar->setValueDouble(2.5);
    EXPECT_EQ(bar->getValue(), 3) << "halves round away from zero";
}

TEST_F(ScrollBarTest, TrackPressPagesAtOnceThenRepeatsTowardThePointer) {
    bar->setLimits(0, 1000, 100); // thumb 18 px, scale 0.182
    std::vector<double> values;
    // Returning false leaves the event unconsumed, so this handler only listens.
    owner->addEventHandler(
        [&](ZRWidget*, const WidgetEvent& e) {
            if (e.type == EventType::Changed) values.push_back(bar->getValueDouble());
            return false;
        },
        2);
    io().invokeMouseButton(vp, {150, 6}, MouseButton::Left, true, 0);
    frame();
    EXPECT_EQ(values, (std::vector<double>{100})) << "one page at once, animations blocked";
    EXPECT_TRUE(bar->isRepeating());
    advance(0.49);
    EXPECT_EQ(values.size(), 1u);
    advance(0.02);
    EXPECT_EQ(values.size(), 2u) << "again after half a second";
    // At 700 the thumb covers 127 to 145 px and misses the pointer; at 800 it starts at 146 (145.6
    // rounded) and reaches 164, so paging stops there although the button is still down and the
    // maximum is 1000.
    for (int i = 0; i < 10; ++i) advance(0.1);
    // The thumb stops at the pointer: it lies over the thumb at 150 px.
    const int start = thumbStart();
    EXPECT_LE(start, 150);
    EXPECT_GT(start + bar->calculatePositions().thumbLength, 150);
    EXPECT_EQ(values.back(), 800);
    io().invokeMouseButton(vp, {150, 6}, MouseButton::Left, false, 0);
    frame();
    EXPECT_FALSE(bar->isRepeating());
    io().invokeMouseButton(vp, {2, 6}, MouseButton::Left, true, 0);
    frame();
    io().invokeMouseButton(vp, {2, 6}, MouseButton::Left, false, 0);
    frame();
    EXPECT_EQ(bar->getValueDouble(), 700) << "a press before the thumb pages back";
    const size_t count = values.size();
    for (int i = 0; i < 10; ++i) advance(0.1);
    EXPECT_EQ(values.size(), count) << "released: no more pages";
}

TEST_F(ScrollBarTest, AltInvertsTheTrackClickMode) {
    bar->setLimits(0, 100, 100); // thumb 100 px, scale 1
    // Alt turns the default page mode into a jump: 150 less half of the 100 px thumb puts its
    // start at 100, which at scale 1 is the value 100.
    io().invokeMouseButton(vp, {150, 6}, MouseButton::Left, true, modifier::kAlt);
    io().invokeMouseButton(vp, {150, 6}, MouseButton::Left, false, modifier::kAlt);
    frame();
    EXPECT_EQ(bar->getValueDouble(), 100) << "the thumb centre under the pointer, clamped";
    bar->setTrackClickMode(ScrollbarTrackClickMode::JumpToPosition);
    // 60 - 50 = 10. Paging back from 100 would have ended at 0, so this result tells the two modes
    // apart.
    click({60, 6});
    EXPECT_EQ(bar->getValueDouble(), 10) << "jump mode without Alt: centre at 60";
    // One page on from 10 would be 110, which the maximum holds at 100.
    click({150, 6}, MouseButton::Left, modifier::kAlt);
    EXPECT_EQ(bar->getValueDouble(), 100) << "jump mode with Alt pages";
}

TEST_F(ScrollBarTest, DragSendsIntermediateChangesThenOneFinal) {
    bar->setLimits(0, 100, 100);
    std::vector<int> progress;
    owner->addEventHandler(
        [&](ZRWidget*, const WidgetEvent& e) {
            if (e.type == EventType::Changed) progress.push_back(e.inProgress);
            return false;
        },
        2);
    // The thumb covers 0 to 100 px, so this press grabs it and does not page. Moving from 50 to 80
    // at scale 1 raises the value by 30.
    io().invokeMouseButton(vp, {50, 6}, MouseButton::Left, true, 0);
    frame();
    EXPECT_TRUE(bar->getThumb().hasState(WidgetState::Pressed));
    for (int x : {60, 70, 80}) {
        io().invokeMouseMove(vp, {x, 6}, 0);
        frame();
    }
    io().invokeMouseButton(vp, {80, 6}, MouseButton::Left, false, 0);
    frame();
    EXPECT_EQ(bar->getValueDouble(), 30);
    EXPECT_EQ(progress, (std::vector<int>{1, 1, 1, 0}));
    EXPECT_FALSE(bar->getThumb().hasState(WidgetState::Pressed));
    progress.clear();
    // The thumb now covers 30 to 130 px, so 50 is still on it and this is again a drag, not a
    // track press.
    io().invokeMouseButton(vp, {50, 6}, MouseButton::Left, true, 0);
    io().invokeMouseButton(vp, {50, 6}, MouseButton::Left, false, 0);
    frame();
    EXPECT_TRUE(progress.empty()) << "a drag that moved nothing sends nothing";
}

TEST_F(ScrollBarTest, WheelMovesByLinesOnlyWithoutModifiers) {
    bar->setLimits(0, 1000, 100);
    // The range leaves plenty of room beyond one line, so an unwanted second step would show in
    // the two later checks.
    io().invokeMouseWheel(vp, {100, 6}, {0, 1}, 0);
    frame();
    EXPECT_EQ(bar->getValueDouble(), ZRSystem::getPixelsPerLine(96));
    io().invokeMouseWheel(vp, {100, 6}, {0, 1}, modifier::kShift);
    frame();
    EXPECT_EQ(bar->getValueDouble(), ZRSystem::getPixelsPerLine(96));
    bar->setWheel(false);
    io().invokeMouseWheel(vp, {100, 6}, {0, 1}, 0);
    frame();
    EXPECT_EQ(bar->getValueDouble(), ZRSystem::getPixelsPerLine(96));
}

TEST_F(ScrollBarTest, AnimatedPageClickStepsTowardTheTarget) {
    // Lifts the fixture's block on animations, which makes the page click below glide.
    blocker.reset();
    bar->setLimits(0, 1000, 100);
    click({150, 6});
    EXPECT_EQ(bar->getValueDouble(), 0) << "the animation starts at the next update";
    EXPECT_TRUE(bar->isAnimating());
    // At most 30 steps of 0.02, so an animation that never ends fails the check below and does not
    // hang the test.
    for (int i = 0; i < 30 && bar->isAnimating(); ++i) {
        context->renderTime += 0.02;
        AnimationManager::current().update();
    }
    EXPECT_FALSE(bar->isAnimating());
    EXPECT_NEAR(bar->getValueDouble(), 100, 1e-9);
    EXPECT_GT(changedFrom(bar), 1) << "each step announces itself";
}

TEST_F(ScrollBarTest, ResourceKeys) {
    ZRWidget* parent = place(new ZRWidget(), {0, 100, 300, 100}, owner);
    registerDefaultWidgets();
    ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(
        parent, "ZRScrollBar\n\taxis y\n\twheel false\n\tanimate false\n\ttrack-click-mode jump-to-position\n"
                "ZRScrollBar\n\ttrack-click-mode sideways\n"));
    auto* y = typedCast<ZRScrollBar>(parent->getChild(0));
    auto* x = typedCast<ZRScrollBar>(parent->getChild(1));
    ASSERT_NE(y, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(y->getAxis(), LayoutAxis::Y);
    EXPECT_EQ(y->getGravity(), Gravity::TopBottom);
    EXPECT_FALSE(y->getWheel());
    EXPECT_FALSE(y->getAnimate());
    EXPECT_EQ(y->getTrackClickMode(), ScrollbarTrackClickMode::JumpToPosition);
    EXPECT_TRUE(y->getCSSNode().hasClass(makeZRID("axis-y")));
    // The bar is switched to the y axis while loading, and the thumb's style node must not keep
    // the class of the other axis.
    EXPECT_FALSE(y->getThumb().getCSSNode().hasClass(makeZRID("axis-x")));
    EXPECT_EQ(x->getAxis(), LayoutAxis::X);
    EXPECT_EQ(x->getTrackClickMode(), ScrollbarTrackClickMode::PageJump) << "unknown words keep the mode";
}

TEST_F(ScrollBarTest, PropertyTableAndTheTwoBitTrackClickMode) {
    const WidgetTypeProperties& props = ZRScrollBar::staticTypeProperties();
    expectPropertyTable(props, ZRWidget::staticTypeProperties(),
                        {{"wheel", "Wheel", "React to mouse wheel.", PropertyKind::Bool},
                         {"hide-full-thumb", "Hide Full Thumb", "Hide thumb when scrollbar cannot scroll.",
                          PropertyKind::Bool},
                         {"animate", "Animate", "Animate track click scrolling.", PropertyKind::Bool},
                         {"track-click-mode", "Track Click Mode", "Behavior when clicking on the scrollbar track.",
                          PropertyKind::Enum}},
                        "ZRScrollBar");
    EXPECT_EQ(props.valueKind, WidgetTypeProperties::Double);
    const VirtualEnumInfoI& modes = VirtualEnumInfoT<ScrollbarTrackClickMode>::instance();
    expectKeywords(modes, {{"page-jump", 0}, {"jump-to-position", 1}}, test::kUnsigned8);
    EXPECT_EQ(modes.getIndexFromValue(2), -1);

    bar->setWheel(false);
    bar->setAnimate(true);
    // 6 is binary 110. The mode keeps the low two bits, giving 2, and the third must not spill
    // over and switch the wheel back on.
    bar->setTrackClickMode(ScrollbarTrackClickMode(6)); // bit 2 is the wheel's
    EXPECT_FALSE(bar->getWheel());
    EXPECT_TRUE(bar->getAnimate());
    EXPECT_EQ(int(bar->getTrackClickMode()), 2);
    const PropertyBase* mode = props.ownProps.getProp("track-click-mode");
    const PropertyContext ctx(static_cast<ZRWidget*>(bar), mode, 0);
    EXPECT_TRUE(mode->getString(ctx, false).empty()) << "a mode without a keyword";
    // Writing by keyword replaces the two mode bits and has to leave the wheel and animate
    // settings beside them as they were.
    EXPECT_TRUE(mode->setFromVariant(ctx, textValue("page-jump")));
    EXPECT_EQ(bar->getTrackClickMode(), ScrollbarTrackClickMode::PageJump);
    EXPECT_FALSE(bar->getWheel());
    EXPECT_TRUE(bar->getAnimate());
}

} // namespace
} // namespace zr::test
