/*
 * Checks the icon, separator, mover, stack and progress spinner through their public calls: CSS
 * classes, rectangles, preferred sizes, flags and property tables. The mover is driven by
 * simulated mouse input, with a frame run after each event. The spinner is painted straight into
 * throwaway draw lists, so its turning depends on two values shared through ZRSystem: the
 * context's renderDeltaTime and the spinnerTurnsPerSecond option. A test that changes the option
 * has to put it back. The resource tests register the default widgets first, then create or look
 * them up by name.
 */
#include "controls_fixture.h"
#include "support/property_table.h"
#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_mover.h"
#include "zr/controls/zr_progress_spinner.h"
#include "zr/controls/zr_separator.h"
#include "zr/controls/zr_stack.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/property_mapped.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zr::test {
namespace {

using SmallWidgets = ControlsFixture;

bool hasClass(const ZRWidget& w, const char* name) { return w.getCSSNode().hasClass(makeZRID(name)); }

TEST_F(SmallWidgets, IconSwapsItsOneClassAndKeepsItsSize) {
    ZRIcon icon;
    icon.setIconClass(makeZRID("play"));
    // Setting the same class again must leave nothing extra behind: the later switch to "stop" has
    // to clear "play" completely.
    icon.setIconClass(makeZRID("play"));
    EXPECT_TRUE(hasClass(icon, "play"));
    icon.setIconClass(makeZRID("stop"));
    EXPECT_FALSE(hasClass(icon, "play"));
    EXPECT_TRUE(hasClass(icon, "stop"));
    // Id 0 stands for no class: the old class goes and nothing takes its place.
    icon.setIconClass(0);
    EXPECT_FALSE(hasClass(icon, "stop"));
    EXPECT_EQ(icon.getIconClass(), ZRID(0));
    LayoutParams lp;
    lp.setWidth(16);
    lp.setHeight(12);
    icon.setLayoutParams(lp);
    // A fixed width and height leave no room to grow or shrink, so minimum, preferred and maximum
    // agree on both axes.
    const PreferredSize s = icon.getPreferredSize(SizeConstraints{});
    EXPECT_EQ(s.minWidth, s.prefWidth);
    EXPECT_EQ(s.maxWidth, s.prefWidth);
    EXPECT_EQ(s.minHeight, s.prefHeight);
    EXPECT_EQ(s.maxHeight, s.prefHeight);
}

// A separator follows the layout it sits in, unless told to keep its own axis.
TEST_F(SmallWidgets, SeparatorClassFollowsTheEffectiveAxis) {
    auto* column = place(new ZRBoxLayout(LayoutAxis::Y), {0, 0, 100, 100});
    auto* row = place(new ZRBoxLayout(LayoutAxis::X), {100, 0, 100, 100});
    auto* line = new ZRSeparator();
    // Without a parent there is no layout to follow, so the line shows its own axis, which starts
    // as X.
    EXPECT_TRUE(hasClass(*line, "x"));
    column->addChildRelative(line, WidgetZRel::Before, nullptr);
    EXPECT_TRUE(hasClass(*line, "y"));
    EXPECT_FALSE(hasClass(*line, "x"));
    column->removeChild(line);
    row->addChildRelative(line, WidgetZRel::Before, nullptr);
    EXPECT_TRUE(hasClass(*line, "x"));
    EXPECT_FALSE(hasClass(*line, "y"));
    // The line still sits in the X row here, so a "y" class can come from its own axis alone.
    line->setUseParentAxis(false);
    line->setAxis(LayoutAxis::Y);
    EXPECT_TRUE(hasClass(*line, "y")) << "its own axis once it stops following";
    EXPECT_EQ(line->effectiveAxis(), LayoutAxis::Y);
}

// A mover drags its parent by the pointer's travel and keeps the grab point
// inside the parent's parent.
TEST_F(SmallWidgets, MoverDragsItsParentWithinTheGrandparent) {
    auto* window = place(new ZRWidget(), {50, 50, 100, 80});
    auto* mover = new ZRMover();
    mover->setRect(0, 0, 100, 20);
    window->addChildRelative(mover, WidgetZRel::Before, nullptr);
    frame();
    // Press, move and release each get their own frame, so the mover meets them as separate steps
    // of one drag.
    auto drag = [&](qk::Vec2T<int> from, qk::Vec2T<int> to) {
        io().invokeMouseButton(vp, from, MouseButton::Left, true, 0);
        frame();
        io().invokeMouseMove(vp, to, 0);
        frame();
        io().invokeMouseButton(vp, to, MouseButton::Left, false, 0);
        frame();
    };
    const qk::RectT<int> start = window->getRect();
    drag({60, 60}, {70, 60});
    EXPECT_EQ(window->getRect().x, start.x + 10);
    EXPECT_EQ(window->getRect().y, start.y);
    EXPECT_EQ(window->getRect().w, start.w) << "the size stays";
    // The window now starts at x 60, so a press at 70 grabs it 10 px in. The pointer's target of
    // -500 is held at the parent's edge, 0, which puts the window at 0 - 10 = -10. The y axis
    // works out the same way from 60 - 50 = 10.
    drag({70, 60}, {-500, -500});
    EXPECT_EQ(window->getRect().x, -10) << "the grab point, 10 px in, stops at the parent's edge";
    EXPECT_EQ(window->getRect().y, -10);

    mover->setMovingEnabled(false);
    const qk::RectT<int> before = window->getRect();
    // With the window at (-10, -10), the point (5, 5) is 15 px into the 100 x 20 mover. The press
    // therefore lands on it, and the disabled flag is what keeps the window still.
    drag({5, 5}, {40, 40});
    EXPECT_EQ(window->getRect(), before);
}

TEST_F(SmallWidgets, StackLaysEveryChildOverItsArea) {
    auto* stack = place(new ZRStack(), {0, 0, 10, 10});
    const PreferredSize empty = stack->getPreferredSize(SizeConstraints{});
    // An empty stack has no child to measure and asks for 50 units a side, scaled by the widget's
    // own dimension converter.
    EXPECT_EQ(empty.prefWidth, stack->dimConv().scaleInt(50));
    EXPECT_EQ(empty.prefHeight, stack->dimConv().scaleInt(50));
    auto* a = new ZRWidget();
    auto* b = new ZRWidget();
    stack->addChildRelative(a, WidgetZRel::Before, nullptr);
    stack->addChildRelative(b, WidgetZRel::Before, nullptr);
    stack->setPadding(qk::EdgeInset(2, 3, 4, 5));
    // The rectangle is set last, after the children and the padding, so this layout covers both.
    // The children share one area instead of dividing it.
    stack->setRect(0, 0, 120, 90);
    EXPECT_EQ(a->getRect(), stack->getPaddingRect());
    EXPECT_EQ(b->getRect(), stack->getPaddingRect());
    EXPECT_EQ(stack->getEditorHintsForChild(a), 1u);
}

// Paints the spinner `frames` times with the context's frame step set to
// `step` seconds, as the frame loop does.
void spin(ZRProgressSpinner* spinner, int frames, double step) {
    // The step is written to the current context and stays there after the call, so a later paint
    // sees it until something sets it again.
    ZRSystem::getCurrentContext()->renderDeltaTime = step;
    for (int i = 0; i < frames; ++i) {
        DrawList list;
        spinner->paintWidget(&list, PaintProps(), {0, 0, 20, 20}, nullptr);
    }
}

// Distance of two angles on the circle.
double turnDistance(double a, double b) {
    // Angles just either side of zero are close although their numbers are not: 0.1 and 2π - 0.1
    // differ by 2π - 0.2, and taking the shorter way round gives 0.2.
    const double d = std::fmod(std::abs(a - b), 2 * std::numbers::pi);
    return std::min(d, 2 * std::numbers::pi - d);
}

// The angle grows by 2π × turns per second × speed × frame time.
TEST_F(SmallWidgets, SpinnerTurnsByTheFrameTime) {
    constexpr double kPi = std::numbers::pi;
    struct Case {
        float speed;
        double turnsPerSecond;
        int frames;
        double step;
        // Expected angle after the last frame, in radians within one turn. In the third case 30
        // frames of 1/30 s make one second, and 0.5 x 0.75 gives 0.375 turns, which is 0.75π.
        double angle;
    };
    const Case cases[] = {
        {1.0f, 0.75, 60, 1.0 / 60, 1.5 * kPi}, // the default rate: three quarters of a turn a second
        {2.0f, 0.75, 60, 1.0 / 60, kPi},       // 1.5 turns
        {0.5f, 0.75, 30, 1.0 / 30, 0.75 * kPi},
        {1.0f, 1.0, 90, 1.0 / 60, kPi},        // past a whole turn it wraps
        {1.0f, 0.75, 0, 1.0 / 60, 0.0},
    };
    // The option outlives this test, so its value is kept here and restored after the loop. The
    // loop uses EXPECT checks, which do not return early, so a failed one still reaches the
    // restore.
    const double rate = ZRSystem::getOptions().spinnerTurnsPerSecond;
    EXPECT_EQ(rate, 0.75);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " x " + std::to_string(c.turnsPerSecond));
        ZRSystem::getOptions().spinnerTurnsPerSecond = c.turnsPerSecond;
        auto* spinner = place(new ZRProgressSpinner(), {0, 0, 20, 20});
        spinner->setSpeed(c.speed);
        // A new spinner is idle, and an idle one ignores the frame time, so it has to be started
        // before painting.
        spinner->setValue(1);
        spin(spinner, c.frames, c.step);
        // The angle is a float built up over as many as 90 steps, hence the tolerance. Comparing
        // on the circle also accepts a result just below 2π where 0 is expected.
        EXPECT_NEAR(turnDistance(spinner->getAngle(), c.angle), 0.0, 1e-3);
        EXPECT_GE(spinner->getAngle(), 0.0f);
        EXPECT_LT(spinner->getAngle(), float(2 * kPi));
        // The next case needs a fresh spinner, since the angle carries on from where it stopped.
        delete spinner;
    }
    ZRSystem::getOptions().spinnerTurnsPerSecond = rate;
}

TEST_F(SmallWidgets, StoppedSpinnerKeepsItsAngleAndStopsAskingForPaint) {
    auto* spinner = place(new ZRProgressSpinner(), {0, 0, 20, 20});
    EXPECT_EQ(spinner->getValue(), 0);
    spin(spinner, 10, 0.1);
    EXPECT_EQ(spinner->getAngle(), 0.0f) << "an idle spinner does not turn";
    // The value works as an on/off switch: 5 is stored as 1.
    spinner->setValue(5);
    EXPECT_EQ(spinner->getValue(), 1);
    // One step of 0.2 s at 0.75 turns a second is 0.15 of a turn, well short of wrapping back to
    // 0.
    spin(spinner, 1, 0.2);
    EXPECT_TRUE(spinner->getFlag(wflag::kNeedsPaint)) << "a turning spinner paints again next frame";
    const float reached = spinner->getAngle();
    EXPECT_GT(reached, 0.0f);
    spinner->setValue(0);
    EXPECT_EQ(spinner->getValue(), 0);
    // Painting a stopped spinner must neither move it nor leave the paint flag raised, or it would
    // keep requesting frames with nothing to animate.
    spin(spinner, 5, 0.2);
    EXPECT_EQ(spinner->getAngle(), reached);
    EXPECT_FALSE(spinner->getFlag(wflag::kNeedsPaint));
    spinner->setValue(-3);
    EXPECT_EQ(spinner->getValue(), 0) << "only a positive value starts it";
}

TEST_F(SmallWidgets, SpinnerSpeedComesFromResources) {
    registerDefaultWidgets();
    // The same text goes through both loaders, the keyword reader and the reflection one, which
    // must agree on the result.
    for (bool reflection : {false, true}) {
        SCOPED_TRACE(reflection ? "reflection" : "keywords");
        auto* parent = new ZRWidget();
        const char* tree = "ZRProgressSpinner\n\tspeed 2.5\n\tvalue 1\n";
        ASSERT_TRUE(reflection ? autowidgetLoadStringData(parent, tree)
                               : ZRSystem::getWidgetsReader()->loadStringData(parent, tree));
        auto* spinner = typedCast<ZRProgressSpinner>(parent->getFirstChild());
        ASSERT_NE(spinner, nullptr);
        EXPECT_FLOAT_EQ(spinner->getSpeed(), 2.5f);
        EXPECT_EQ(spinner->getValue(), 1);
        delete parent;
    }
}

TEST_F(SmallWidgets, ResourcesMakeThemByName) {
    registerDefaultWidgets();
    for (const char* name :
         {"ZRIcon", "ZRSeparator", "ZRProgressSpinner", "ZRBox", "ZRMover", "ZRStack", "ZRImageWidget"})
        EXPECT_TRUE(WidgetRegistry::instance().isRegistered(name)) << name;
}

TEST_F(SmallWidgets, SpinnerSpeedOffersASliderRangeButStoresAnySpeed) {
    const WidgetTypeProperties& props = ZRProgressSpinner::staticTypeProperties();
    expectPropertyTable(props, ZRWidget::staticTypeProperties(),
                        {{"speed", "Speed", "Speed multiplier for the spinner animation.", PropertyKind::Float}},
                        "ZRProgressSpinner");
    EXPECT_EQ(props.valueKind, WidgetTypeProperties::Bool);
    const auto* speed = static_cast<const PropertyMappedT<double>*>(props.ownProps.getProp("speed"));
    const ValueRangeInfo<double> range = speed->getValueRangeInfo();
    ASSERT_TRUE(range.sliderRange);
    // 10 has an exact binary form and 0.01 does not, so the lower end is compared with a
    // tolerance.
    EXPECT_NEAR(range.sliderRange->first, 0.01, 1e-6);
    EXPECT_DOUBLE_EQ(range.sliderRange->second, 10.0);
    EXPECT_FALSE(range.clampMin);
    EXPECT_FALSE(range.clampMax);
    auto* spinner = place(new ZRProgressSpinner(), {0, 0, 20, 20});
    // 50 lies far past the slider's end of 10 but is stored unchanged, because the range sets no
    // clamps. The integer variant is converted to the float speed on the way.
    EXPECT_TRUE(speed->setFromVariant(PropertyContext(static_cast<ZRWidget*>(spinner), speed, 0), intValue(50)));
    EXPECT_EQ(spinner->getSpeed(), 50.0f);
}

} // namespace
} // namespace zr::test
