/*
 * Checks the geometry of the colour wheel: a ring that picks the hue around a triangle that picks
 * saturation and lightness. A press is assigned to one of the two by its distance from the centre,
 * and the mapping from point to colour is also tested against its inverse. Further tests cover the
 * hue kept for greys and the flags sent during a drag.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/zr_hsl_color_wheel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr::test {
namespace {

class HslWheel : public NumberEditFixture {
protected:
    // A wheel 300 x 300 at the panel's origin: centre (150, 150), outer
    // radius 142, inner 110.76.
    ZRHslColorWheel* makeWheel() {
        auto* w = new ZRHslColorWheel();
        panel->addChildRelative(w, WidgetZRel::Before, nullptr);
        w->setRect(0, 0, 300, 300);
        return w;
    }
    static bool press(ZRHslColorWheel* w, float x, float y) {
        // Events carry whole pixels, so the point is rounded rather than cut off.
        WidgetEvent e = WidgetEvent::at(EventType::MouseDown, int(std::lround(x)), int(std::lround(y)), 0);
        e.button = MouseButton::Left;
        return w->invokeEvent(e);
    }
};

TEST_F(HslWheel, PressesOnTheRingSetTheHue) {
    auto* w = makeWheel();
    const float R = w->outerRadius(w->getPaddingRect());
    ASSERT_FLOAT_EQ(R, 142.0f);
    struct Case {
        float dx, dy;
        float hue;
    };
    // The radius 130 lies between 110.76 and 142, on the ring. Hue starts at the right and grows
    // counter-clockwise; y points down, so the point above the centre, with dy = -130, is 0.25.
    const Case cases[] = {{130, 0, 0.0f}, {0, -130, 0.25f}, {-130, 0, 0.5f}, {0, 130, 0.75f}};
    for (const Case& c : cases) {
        press(w, 150 + c.dx, 150 + c.dy);
        EXPECT_NEAR(w->getColorHsl().hue, c.hue, 1e-6) << c.dx << " " << c.dy;
        EXPECT_FLOAT_EQ(w->getColorHsl().saturation, 1.0f) << "the ring keeps saturation";
    }
    // Starting at 0.1 makes the change to 0 visible. The same colour is set again below, because
    // this press has moved the hue.
    w->setColorHslInternal({0.1f, 0.5f, 0.5f, 1}, false);
    press(w, 150 + R, 150);
    EXPECT_NEAR(w->getColorHsl().hue, 0.0f, 1e-6) << "the outer edge is on the ring";
    w->setColorHslInternal({0.1f, 0.5f, 0.5f, 1}, false);
    press(w, 150 + R + 2, 150);
    EXPECT_NEAR(w->getColorHsl().hue, 0.1f, 1e-6) << "outside the ring edits the triangle";
}

TEST_F(HslWheel, TriangleCornersAndBeyond) {
    auto* w = makeWheel();
    const qk::RectT<int> rect = w->getPaddingRect();
    qk::Vec2T<float> p0, p1, p2;
    w->triangleCorners(rect, p0, p1, p2);
    struct Case {
        qk::Vec2T<float> at;
        float s, l;
    };
    const qk::Vec2T<float> c{150, 150};
    // The corners are the pure hue, white and black in that order. The last point is three times
    // as far from the centre as the white corner and must clamp to white instead of running out of
    // range.
    const Case cases[] = {
        {p0, 1, 0.5f},
        {p1, 0, 1},
        {p2, 0, 0},
        {{c.x + (p1.x - c.x) * 3, c.y + (p1.y - c.y) * 3}, 0, 1},
    };
    for (const Case& k : cases) {
        // Values outside the valid range reveal an output that was never written.
        float s = -1, l = -1;
        w->barycentricToSL(rect, k.at, s, l);
        EXPECT_NEAR(s, k.s, 1e-3) << k.at.x << "," << k.at.y;
        EXPECT_NEAR(l, k.l, 1e-3) << k.at.x << "," << k.at.y;
    }
    w->setColorHslInternal({0.0f, 0.4f, 0.3f, 1}, false);
    const qk::Vec2T<float> pos = w->slSelectorPos(rect);
    float s = 0, l = 0;
    // Feeding the selector position back in must return the saturation and lightness it was
    // computed from.
    w->barycentricToSL(rect, pos, s, l);
    EXPECT_NEAR(s, 0.4f, 1e-3) << "the cursor sits where its colour maps";
    EXPECT_NEAR(l, 0.3f, 1e-3);
}

TEST_F(HslWheel, HueSurvivesColoursWithoutOne) {
    auto* w = makeWheel();
    w->setColorHslInternal({0.4f, 1, 0.5f, 1}, false);
    for (qk::Color c : {qk::Color(255, 255, 255, 255), qk::Color(0, 0, 0, 255), qk::Color(90, 90, 90, 255)}) {
        // White, black and grey carry no hue, so the wheel keeps 0.4 while still giving back
        // exactly the colour it was set to.
        w->setColor(c);
        EXPECT_FLOAT_EQ(w->getColorHsl().hue, 0.4f) << std::hex << c.value;
        EXPECT_EQ(w->getColor().value, c.value);
    }
    // With saturation 0 this setter ignores the hue passed in; the internal one below takes 0.9 as
    // it is.
    w->setColorHsl({0.9f, 0.0f, 0.5f, 1});
    EXPECT_FLOAT_EQ(w->getColorHsl().hue, 0.4f);
    w->setColorHslInternal({0.9f, 0.0f, 0.5f, 1}, false);
    EXPECT_FLOAT_EQ(w->getColorHsl().hue, 0.9f);
}

TEST_F(HslWheel, DragFlagsAndTheFinalEvent) {
    auto* w = makeWheel();
    std::vector<bool> flags;
    w->addEventHandler(
        [&](ZRWidget*, const WidgetEvent& e) {
            if (e.type == EventType::Changed && e.target == w) flags.push_back(e.inProgress);
            return false;
        },
        3);
    PlatformIO& io = ZRSystem::getIO();
    // The press is 130 pixels right of the centre and the move ends 130 above it, so both are on
    // the ring and the hue goes from 0 to 0.25.
    io.invokeMouseMove(vp, {280, 150}, 0);
    io.invokeMouseButton(vp, {280, 150}, MouseButton::Left, true, 0);
    frameInput();
    io.invokeMouseMove(vp, {150, 20}, 0);
    frameInput();
    EXPECT_NEAR(w->getColorHsl().hue, 0.25f, 1e-3) << "the drag stays on the ring";
    io.invokeMouseButton(vp, {150, 20}, MouseButton::Left, false, 0);
    frameInput();
    ASSERT_GE(flags.size(), 2u);
    EXPECT_TRUE(flags.front());
    EXPECT_FALSE(flags.back());
    // Every event before the release is in progress, and the release adds a single final one.
    EXPECT_EQ(std::count(flags.begin(), flags.end(), false), 1);
}

} // namespace
} // namespace zr::test
