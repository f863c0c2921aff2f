/*
 * Checks how a gradient editor turns presses, drags and keys into edits of its stops and
 * midpoints, and which change events it sends. The editor is 400 pixels wide, so a position is x /
 * 400 and the expected numbers follow from that. Drags travel through the platform input and the
 * viewport, while double clicks and keys are handed to the widget directly. A handler on the
 * editor collects the in-progress flag of its change events, which lets a test tell the steps of a
 * drag from the final event.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/zr_gradient_editor.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class GradientEditorTest : public NumberEditFixture {
protected:
    // 400 x 60 at the panel's origin: stops at x = 0, 200, 400 on y = 30.
    ZRGradientEditor* makeEditor() {
        auto* g = new ZRGradientEditor();
        panel->addChildRelative(g, WidgetZRel::Before, nullptr);
        g->setRect(0, 0, 400, 60);
        g->addEventHandler(
            [this, g](ZRWidget*, const WidgetEvent& e) {
                // The target check keeps out change events that come from another widget.
                if (e.type == EventType::Changed && e.target == g) flags.push_back(e.inProgress);
                return false;
            },
            6);
        return g;
    }
    // The first point is where the button goes down and the last is where it comes up, so the list
    // needs at least one point. Input is processed after each move, which makes every point a
    // separate step for the editor.
    void drag(std::initializer_list<qk::Vec2T<int>> points) {
        PlatformIO& io = ZRSystem::getIO();
        auto it = points.begin();
        io.invokeMouseMove(vp, *it, 0);
        io.invokeMouseButton(vp, *it, MouseButton::Left, true, 0);
        frameInput();
        qk::Vec2T<int> last = *it;
        for (++it; it != points.end(); ++it) {
            io.invokeMouseMove(vp, *it, 0);
            frameInput();
            last = *it;
        }
        io.invokeMouseButton(vp, last, MouseButton::Left, false, 0);
        frameInput();
    }
    // The result tells whether the editor handled the key; a refused deletion is recognised by
    // false.
    static bool key(ZRWidget* w, Key k) {
        WidgetEvent e(EventType::KeyDown);
        e.key = k;
        return w->invokeEvent(e);
    }
    std::vector<bool> flags;
};

TEST_F(GradientEditorTest, StartsWithThreeStops) {
    auto* g = makeEditor();
    ASSERT_EQ(g->getGradient().count(), 3);
    EXPECT_EQ(g->getGradient().stops[1].color.value, qk::Color(0, 0xC8, 0).value);
    EXPECT_EQ(g->getSelectedIndex(), 0);
    EXPECT_TRUE(g->isFocusable());
}

TEST_F(GradientEditorTest, HitTestsPreferTheNearerAndTheLowerStop) {
    auto* g = makeEditor();
    qk::Gradient close;
    close.addStop(0.0f, qk::Color(255, 0, 0), 0.5f);
    close.addStop(0.5f, qk::Color(0, 255, 0), 0.5f);
    // 0.52 * 400 puts this stop at x = 208, eight pixels from the one at 200, so x = 204 is a tie
    // and x = 206 is nearer to the upper stop.
    close.addStop(0.52f, qk::Color(0, 0, 255), 0.5f);
    g->setGradient(close);
    EXPECT_EQ(g->hitTestStop({204, 30}), 1) << "equal distance: the lower index";
    EXPECT_EQ(g->hitTestStop({206, 30}), 2);
    // Thirty pixels below the row of stops is too far for a hit, although x matches exactly.
    EXPECT_EQ(g->hitTestStop({200, 60}), -1);
    // Midpoint 0 lies halfway between the stops at 0 and 200.
    EXPECT_EQ(g->hitTestMidpoint({100, 30}), 0);
    EXPECT_EQ(g->hitTestMidpoint({100, 45}), -1);
}

TEST_F(GradientEditorTest, StopDragsStopAtNeighboursAndEndOnRelease) {
    auto* g = makeEditor();
    // x = 480 would be position 1.2; the last stop at 1.0 holds the dragged one back.
    drag({{200, 30}, {260, 30}, {480, 30}});
    EXPECT_EQ(g->getSelectedIndex(), 1);
    EXPECT_FLOAT_EQ(g->getGradient().stops[1].position, 1.0f) << "stops at the neighbour";
    ASSERT_GE(flags.size(), 2u);
    EXPECT_TRUE(flags.front());
    EXPECT_FALSE(flags.back());
    EXPECT_EQ(std::count(flags.begin(), flags.end(), false), 1);
    EXPECT_FALSE(g->isDragging());
}

TEST_F(GradientEditorTest, MidpointDragsClampToTheirSegment) {
    auto* g = makeEditor();
    drag({{100, 30}, {-50, 30}});
    EXPECT_FLOAT_EQ(g->getGradient().stops[0].midpoint, qk::Gradient::kMinMidpoint);
    // Puts the handle back at x = 100; otherwise the second press would miss it, as the first drag
    // left it near the left end.
    g->setStopMidpoint(0, 0.5f);
    drag({{100, 30}, {300, 30}});
    EXPECT_FLOAT_EQ(g->getGradient().stops[0].midpoint, qk::Gradient::kMaxMidpoint);
}

TEST_F(GradientEditorTest, DoubleClickAddsASampledStopAndDeleteRemoves) {
    auto* g = makeEditor();
    WidgetEvent press = WidgetEvent::at(EventType::MouseDown, 300, 10, 0);
    press.button = MouseButton::Left;
    g->invokeEvent(press);
    EXPECT_EQ(g->getGradient().count(), 3) << "a single press on the strip changes nothing";
    // Sampled before the stop is added, because the new stop must take the colour the gradient
    // already had at 300 / 400 = 0.75.
    const qk::Color there = g->getGradient().colorAt(0.75f);
    press.count = 2;
    g->invokeEvent(press);
    ASSERT_EQ(g->getGradient().count(), 4);
    EXPECT_EQ(g->getSelectedIndex(), 2);
    EXPECT_EQ(g->getGradient().stops[2].color.value, there.value);
    // Deleting index 3 of four leaves 0 to 2, so the selection has to move down to stay valid.
    g->setSelectedIndex(3);
    EXPECT_TRUE(key(g, Key::Delete));
    EXPECT_EQ(g->getGradient().count(), 3);
    EXPECT_EQ(g->getSelectedIndex(), 2) << "the last stop is selected";
    EXPECT_TRUE(key(g, Key::Backspace));
    EXPECT_EQ(g->getGradient().count(), 2);
    EXPECT_FALSE(key(g, Key::Delete)) << "two stops stay";
    EXPECT_EQ(g->getGradient().count(), 2);
}

TEST_F(GradientEditorTest, ReverseAndSettersNotify) {
    auto* g = makeEditor();
    g->addStop(0.25f);
    g->setSelectedIndex(0);
    flags.clear();
    g->reverse();
    // With four stops, reversing carries the selected stop from index 0 to 4 - 1 - 0 = 3.
    EXPECT_EQ(g->getSelectedIndex(), 3);
    g->setStopColor(9, qk::Color(1, 2, 3));
    g->setStopColor(0, qk::Color(1, 2, 3));
    g->setType(qk::GradientType::Radial);
    g->setType(qk::GradientType::Radial);
    // Three events for five calls: reverse, the colour of stop 0 and the first change of type.
    // Index 9 does not exist and the repeated type changes nothing, so both stay silent.
    EXPECT_EQ(flags, (std::vector<bool>{false, false, false}));
    ZRGradientSwatch swatch;
    swatch.setGradient(g->getGradient());
    EXPECT_EQ(swatch.getGradient().count(), 4);
}

} // namespace
} // namespace zr::test
