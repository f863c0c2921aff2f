/*
 * Pins down the knob's arithmetic and its gestures. The first tests call the mapping, strip and
 * tooltip placement functions directly with tables of numbers. The KnobTest ones place a knob in a
 * window, send pointer events through the fixture and read back the value and the change count.
 * They start at 0.5 in a 0..1 range, which 500 pixels of plain drag cross. With the mouse locked,
 * a first move has to be spent before pixels count.
 */
#include "gesture_fixture.h"
#include "zr/widget/tooltip_manager.h"
#include "zraudio/widgets/zr_knob.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr::test {
namespace {

struct TaperCase {
    ZRKnob::Taper taper;
    double min, max, position, value;
};

// Position is the knob's travel from 0 to 1. Square gives 0.5 * 0.5 = 0.25. The log taper
// multiplies by equal ratios, so halfway between 20 and 20000 is their geometric mean, about
// 632.5.
TEST(KnobTaper, MapsPositionsToValuesAndBack) {
    const TaperCase cases[] = {
        {ZRKnob::Taper::Linear, 0, 1, 0.25, 0.25},
        {ZRKnob::Taper::Linear, -1, 1, 0.75, 0.5},
        {ZRKnob::Taper::Square, 0, 1, 0.5, 0.25},
        {ZRKnob::Taper::SquareRoot, 0, 1, 0.5, std::sqrt(0.5)},
        {ZRKnob::Taper::Log, 20, 20000, 0.5, std::sqrt(20.0 * 20000.0)},
        {ZRKnob::Taper::Log, 20, 20000, 0.0, 20},
        {ZRKnob::Taper::Log, 20, 20000, 1.0, 20000},
        // A bound that is not positive makes the log taper linear.
        {ZRKnob::Taper::Log, 0, 100, 0.5, 50},
    };
    for (const TaperCase& c : cases) {
        ZRKnob knob;
        knob.setValueRange({c.min, c.max});
        knob.setTaper(c.taper);
        EXPECT_NEAR(knob.fromNormalized(c.position), c.value, 1e-9) << int(c.taper) << " at " << c.position;
        EXPECT_NEAR(knob.toNormalized(c.value), c.position, 1e-9) << int(c.taper) << " of " << c.value;
    }
}

TEST(KnobTaper, CustomPairReplacesTheTaperAndHalfAPairIsDropped) {
    ZRKnob knob;
    knob.setTaper(ZRKnob::Taper::Square);
    const auto twice = [](void*, double v) { return 2 * v; };
    const auto half = [](void*, double p) { return p / 2; };
    // The first function takes a value to its position and the second takes a position back to its
    // value, so a usable pair must be inverses.
    knob.setTaperMapping(twice, half, nullptr);
    EXPECT_DOUBLE_EQ(knob.toNormalized(0.2), 0.4);
    EXPECT_DOUBLE_EQ(knob.fromNormalized(0.4), 0.2);
    knob.setTaperMapping(twice, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(knob.toNormalized(0.25), 0.5);
}

struct StripCase {
    int w, h, frames, columns;
    int fw, fh, n, rows;
};

TEST(KnobStrip, GeometryOfFilmStrips) {
    // A frame count of 0 derives square frames from the height, 6400 / 64 = 100, with at least one
    // even when the picture is wider than high. Ten frames in 4 columns need 3 rows, the last part
    // empty, and 640 / 3 is cut to 213 pixels.
    const StripCase cases[] = {
        {64, 6400, 0, 1, 64, 64, 100, 100},
        {256, 640, 10, 4, 64, 213, 10, 3},
        {10, 5, 0, 1, 10, 5, 1, 1},
    };
    for (const StripCase& c : cases) {
        int fw = 0, fh = 0, n = 0, rows = 0;
        ASSERT_TRUE(ZRKnob::stripGeometry(c.w, c.h, c.frames, c.columns, fw, fh, n, rows));
        EXPECT_EQ(fw, c.fw);
        EXPECT_EQ(fh, c.fh);
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(rows, c.rows);
    }
    int fw = 7, fh = 7, n = 7, rows = 7;
    EXPECT_FALSE(ZRKnob::stripGeometry(0, 10, 0, 1, fw, fh, n, rows));
    EXPECT_EQ(fw, 7);
    EXPECT_EQ(ZRKnob::frameAt(0.5, 100), 50);
    // Positions outside 0..1 stop at the last or first frame, so the index stays within the strip.
    EXPECT_EQ(ZRKnob::frameAt(1.2, 100), 99);
    EXPECT_EQ(ZRKnob::frameAt(-0.3, 100), 0);
}

struct PlaceCase {
    const char* name;
    qk::RectT<int> anchor;
    TooltipSide side;
    qk::Vec2T<int> expected;
};

// Auto takes below when it fits: x = 100 + 25 - 20 = 105, y = 100 + 50 + 10 = 160. Under the
// anchor that ends at 290 the readout would reach 320, past 300, so it goes above at 250 - 10 - 20
// = 220. Left and Right switch sides likewise. What still sticks out is shifted in: x = 5 - 20 =
// -15 becomes 0.
TEST(KnobTooltipPlacement, KeepsTheReadoutInsideItsWindow) {
    // A 40 x 20 readout with a gap of 10 in a 400 x 300 window.
    const PlaceCase cases[] = {
        {"auto below", {100, 100, 50, 50}, TooltipSide::Auto, {105, 160}},
        {"auto flips above near the bottom", {100, 250, 50, 40}, TooltipSide::Auto, {105, 220}},
        {"above", {100, 100, 50, 50}, TooltipSide::Above, {105, 70}},
        {"left", {100, 100, 50, 50}, TooltipSide::Left, {50, 115}},
        {"left off the edge moves right", {10, 100, 50, 50}, TooltipSide::Left, {70, 115}},
        {"right off the edge moves left", {350, 100, 40, 50}, TooltipSide::Right, {300, 115}},
        {"clamped at the left", {0, 100, 10, 10}, TooltipSide::Below, {0, 120}},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(ZRKnobTooltip::place(c.anchor, 40, 20, 10, c.side, 400, 300), c.expected) << c.name;
}

class KnobTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        knob = place(new ZRKnob(), {100, 100, 40, 40});
        knob->setDragTooltip(false);
        knob->setValueDouble(0.5);
        changes = 0;
    }
    // Presses at the centre and moves by one pixel: with the mouse locked
    // that move is the stale one and changes nothing.
    void startDrag(ModifierKeys m = 0) {
        press(kCentre, m);
        moveTo({kCentre.x, kCentre.y + 1}, m);
    }
    static constexpr qk::Vec2T<int> kCentre{120, 120};
    ZRKnob* knob = nullptr;
};

TEST_F(KnobTest, ValueIsClampedAndOnlyChangesAreReported) {
    knob->setValueDouble(7);
    EXPECT_EQ(knob->getValueDouble(), 1.0);
    knob->setValueDouble(7);
    knob->setValueDouble(-3);
    EXPECT_EQ(knob->getValueDouble(), 0.0);
    EXPECT_EQ(changes, 2);
    // A reversed range is put in order. Narrowing it to 0.25..0.75 then pushes the value from 0 up
    // to 0.25, which is reported as the third change.
    knob->setValueRange({1, 0});
    EXPECT_EQ(knob->getValueRange(), (qk::RangeT<double>{0, 1}));
    knob->setValueRange({0.25, 0.75});
    EXPECT_EQ(knob->getValueDouble(), 0.25);
    EXPECT_EQ(changes, 3);
}

struct DragCase {
    const char* name;
    int steps;
    ModifierKeys modifiers;
    float speed;
    float uiScale;
    int up;
    double delta;
};

TEST_F(KnobTest, DragPixelsBecomeValueChanges) {
    // With five steps a step is 1 / (5 - 1) = 0.25 and takes 24 pixels, with or without shift. UI
    // scale stretches the distance: at 2, 100 pixels do what 50 do at 1, and a step takes 48.
    const DragCase cases[] = {
        {"plain", 0, 0, 1, 1, 50, 0.1},
        {"shift is fine", 0, modifier::kShift, 1, 1, 50, 0.025},
        {"downwards lowers", 0, 0, 1, 1, -50, -0.1},
        {"steps of 24 pixels", 5, 0, 1, 1, 24, 0.25},
        {"shift does not slow steps", 5, modifier::kShift, 1, 1, 24, 0.25},
        {"speed 2", 0, 0, 2, 1, 50, 0.2},
        {"scale 2 doubles the range", 0, 0, 1, 2, 100, 0.1},
        {"scale 2 with shift", 0, modifier::kShift, 1, 2, 100, 0.025},
        {"scale 2 steps", 5, 0, 1, 2, 48, 0.25},
    };
    for (const DragCase& c : cases) {
        knob->setStepCount(c.steps);
        // Has to follow setStepCount, which turns the lock off for a stepped knob. It also turns
        // the lock back on for the plain cases that come after a stepped one.
        knob->setLockMouse(c.steps < 2);
        knob->setSpeed(c.speed);
        knob->invokeUIScaleUpdate(c.uiScale, true);
        knob->setValueDouble(0.5);
        // A stepped knob does not lock the mouse, so its first move counts.
        if (c.steps < 2) startDrag(c.modifiers);
        else press(kCentre, c.modifiers);
        EXPECT_DOUBLE_EQ(knob->getValueDouble(), 0.5) << c.name << ": the first move changed the value";
        const int from = c.steps < 2 ? kCentre.y + 1 : kCentre.y;
        moveTo({kCentre.x, from - c.up}, c.modifiers);
        EXPECT_NEAR(knob->getValueDouble(), 0.5 + c.delta, 1e-9) << c.name;
        release({kCentre.x, from - c.up}, c.modifiers);
        pause();
    }
}

TEST_F(KnobTest, SmallMovesAddUpUntilTheSnappedValueMoves) {
    // At 0.002 a pixel, 30 pixels give 0.56, which snaps back to 0.5, and 70 give 0.64, which
    // snaps to 0.75. The knob therefore has to keep the unsnapped distance between moves.
    knob->setSnapCallback([](double v) { return std::round(v * 4) / 4; });
    startDrag();
    moveTo({kCentre.x, kCentre.y + 1 - 30});
    EXPECT_EQ(knob->getValueDouble(), 0.5);
    // 40 more pixels alone would not reach the next quarter; 70 together do.
    moveTo({kCentre.x, kCentre.y + 1 - 70});
    EXPECT_EQ(knob->getValueDouble(), 0.75);
    release({kCentre.x, kCentre.y - 69});
}

TEST_F(KnobTest, StepCountTurnsTheMouseLockOff) {
    EXPECT_TRUE(knob->lockMouse());
    knob->setStepCount(4);
    EXPECT_FALSE(knob->lockMouse());
    // A single step leaves nothing to step between, so 1 is stored as 0.
    knob->setStepCount(1);
    EXPECT_EQ(knob->stepCount(), 0);
}

TEST_F(KnobTest, LockedDragPutsThePointerBackAtTheCentre) {
    press(kCentre);
    EXPECT_EQ(io().mouseLockViewport, vp);
    moveTo({kCentre.x, 40});
    release({kCentre.x, 40});
    // After the release the lock is gone and a warp back to the centre is pending, although the
    // last move ended at y 40.
    EXPECT_EQ(io().mouseLockViewport, nullptr);
    EXPECT_TRUE(io().pointerWarpRequested);
    EXPECT_EQ(io().pointerWarpRootPos, kCentre);
}

struct ResetCase {
    const char* name;
    bool enabled;
    ModifierKeys modifiers;
    bool drag;
    bool doubleClick;
    bool resets;
};

TEST_F(KnobTest, ResetGestures) {
    const ResetCase cases[] = {
        {"super+click", true, modifier::kSuper, false, false, true},
        {"ctrl+click", true, modifier::kCtrl, false, false, true},
        {"super+click then drag", true, modifier::kSuper, true, false, false},
        {"plain click", true, 0, false, false, false},
        {"double click", true, 0, false, true, true},
        {"disabled super+click", false, modifier::kSuper, false, false, false},
        {"disabled double click", false, 0, false, true, false},
    };
    for (const ResetCase& c : cases) {
        knob->resetToDefault = c.enabled;
        knob->defaultValue = 0.2;
        knob->setValueDouble(0.9);
        // A double click resets on its second press, before the release, while a modifier click
        // has reset by the time the button is up, provided the pointer did not drag. The starting
        // 0.9 differs from the default, so a missing reset shows.
        if (c.doubleClick) {
            press(kCentre);
            release(kCentre);
            press(kCentre);
            EXPECT_EQ(knob->getValueDouble() == 0.2, c.resets) << c.name << " on the second press";
        } else {
            press(kCentre, c.modifiers);
            if (c.drag) {
                moveTo({kCentre.x, kCentre.y + 1}, c.modifiers);
                moveTo({kCentre.x, kCentre.y - 10}, c.modifiers);
            }
        }
        release(kCentre, c.modifiers);
        if (c.drag) EXPECT_NE(knob->getValueDouble(), 0.2) << c.name;
        else EXPECT_EQ(knob->getValueDouble() == 0.2, c.resets) << c.name;
        // Without the gap the next case's press could pair with this one as a double click.
        pause();
    }
}

TEST_F(KnobTest, HasNoWheelOrKeyControl) {
    wheel(kCentre, 3);
    WidgetEvent key(EventType::KeyDown);
    key.key = Key::Up;
    key.target = knob;
    EXPECT_FALSE(knob->onEvent(key));
    EXPECT_EQ(knob->getValueDouble(), 0.5);
    EXPECT_EQ(changes, 0);
}

TEST_F(KnobTest, DragTooltipShowsTheFormattedValueWhileDragging) {
    // SetUp switched the readout off. 50 pixels up take 0.5 to 0.6, the formatter writes that as
    // 60 %, and the tooltip is gone again after the release.
    knob->setDragTooltip(true);
    knob->setValueFormatter([](void*, double v, char* out, unsigned long n) { snprintf(out, n, "%d %%", int(v * 100)); },
                            nullptr);
    startDrag();
    moveTo({kCentre.x, kCentre.y + 1 - 50});
    ZRTooltip* tip = TooltipManager::current()->getTooltipWithTarget(knob);
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(typedCast<ZRKnobTooltip>(tip), nullptr);
    EXPECT_EQ(tip->getText().view(), "60 %");
    release({kCentre.x, kCentre.y - 49});
    EXPECT_EQ(TooltipManager::current()->getTooltipWithTarget(knob), nullptr);
}

} // namespace
} // namespace zr::test
