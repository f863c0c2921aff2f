/*
 * Runs WidgetAnimationProperty through the context's AnimationManager and checks the values that
 * reach a widget's double properties. A test starts a linear one-second animation at render time
 * 0, moves the clock with at() and reads the widget back, so the time and the progress are the
 * same number. Other tests check that a step asks for a repaint, that an abort leaves the last
 * value alone and that a null property writes nothing.
 */
#include "widget_fixture.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_mapped.h"
#include "zr/runtime/context.h"
#include "zr/widget/widget_animation.h"

#include <gtest/gtest.h>
#include <memory>

namespace zr::test {
namespace {

// A widget with a double property of its own beside the inherited ones.
class GaugeWidget : public LogWidget {
    ZR_TYPED_OBJECT(GaugeWidget, LogWidget)

public:
    using LogWidget::LogWidget;
    // Counts the calls as well as storing, so a test can tell no write from a write of an equal
    // value.
    void setLevel(double v) {
        level = v;
        ++writes;
    }
    double getLevel() const { return level; }

    // No animation here starts from -1, so reading the start value proves that a write took place.
    double level = -1;
    int writes = 0;
};

const PropertyMappedT<double>* levelProperty() {
    // Built at the first call and kept for the whole run, so the pointer outlives the widgets and
    // animations that use it.
    static auto property =
        makeProperty("level", &GaugeWidget::setLevel, &GaugeWidget::getLevel, "GaugeWidget");
    return &property;
}

// The type id is checked before the downcast; a missing property or one of another type gives
// null.
const PropertyMappedT<double>* opacityProperty() {
    PropertyBase* p = ZRWidget::staticTypeProperties().ownProps.getProp("opacity");
    return p != nullptr && p->isOfTypeId(PropertyMappedT<double>::staticTypeId())
               ? static_cast<const PropertyMappedT<double>*>(p)
               : nullptr;
}

class WidgetAnimationPropertyTest : public WidgetFixture {
protected:
    AnimationManager& animations() { return context->animations; }
    // The animation clock is the context's render time, moved by hand.
    void at(double seconds) {
        // The time is set first, so that update() computes its step for the new time.
        context->renderTime = seconds;
        animations().update();
    }
};

TEST_F(WidgetAnimationPropertyTest, EachPropertyFollowsTheClockAcrossFrames) {
    ASSERT_NE(opacityProperty(), nullptr) << "opacity is a numeric reflected property";
    GaugeWidget w("w");
    struct Case {
        const char* name;
        const PropertyMappedT<double>* property;
        float from, to;
        double (*read)(const GaugeWidget&);
    };
    const Case cases[] = {
        {"level rising", levelProperty(), 10.0f, 30.0f, [](const GaugeWidget& g) { return g.level; }},
        {"level falling below zero", levelProperty(), 4.0f, -4.0f,
         [](const GaugeWidget& g) { return g.level; }},
        {"opacity fading", opacityProperty(), 1.0f, 0.2f,
         [](const GaugeWidget& g) { return double(g.getOpacity()); }},
    };
    for (const Case& c : cases) {
        context->renderTime = 0;
        animations().startAnimation(
            new WidgetAnimationProperty(&w, c.property, PropertyContext(&w, c.property, 0), c.from, c.to),
            qk::Easing::Linear, 1.0);
        // No update has run yet, so startAnimation() itself must have written the value.
        EXPECT_NEAR(c.read(w), c.from, 1e-5) << c.name << ": the start writes from";
        for (double t : {0.25, 0.5, 0.75}) {
            at(t);
            // From 10 to 30 at 0.25 this is 10 + 20 * 0.25 = 15; from 4 to -4 at 0.75 it is 4 - 8
            // * 0.75 = -2.
            EXPECT_NEAR(c.read(w), c.from + (c.to - c.from) * t, 1e-5) << c.name << " at " << t;
        }
        at(1.0);
        EXPECT_NEAR(c.read(w), c.to, 1e-6) << c.name << ": the end writes to";
        EXPECT_FALSE(animations().hasRunningAnimations()) << c.name;
    }
}

TEST_F(WidgetAnimationPropertyTest, UpdatesRepaintTheWidget) {
    GaugeWidget parent("p");
    auto* w = new GaugeWidget("w");
    parent.addChildRelative(w, WidgetZRel::Before, nullptr);
    w->setRect(0, 0, 10, 10);
    context->renderTime = 0;
    animations().startAnimation(
        new WidgetAnimationProperty(w, levelProperty(), PropertyContext(w, levelProperty(), 0), 0.0f, 1.0f),
        qk::Easing::Linear, 1.0);
    // Cleared after the start, so that finding the flags set below can only come from the step at
    // 0.5.
    w->setFlag(wflag::kNeedsPaint, false);
    parent.setFlag(wflag::kChildNeedsPaint, false);
    at(0.5);
    EXPECT_TRUE(w->getFlag(wflag::kNeedsPaint));
    EXPECT_TRUE(parent.getFlag(wflag::kChildNeedsPaint));
    at(1.0);
}

TEST_F(WidgetAnimationPropertyTest, AnAbortKeepsTheLastStepAndTheContextIsItsOwnCopy) {
    GaugeWidget w("w");
    context->renderTime = 0;
    auto callerContext = std::make_unique<PropertyContext>(&w, levelProperty(), 0);
    auto* a = new WidgetAnimationProperty(&w, levelProperty(), *callerContext, 0.0f, 8.0f);
    // The caller's context is gone before the start, so every later write has to go through the
    // animation's copy.
    callerContext.reset();
    animations().startAnimation(a, qk::Easing::Linear, 1.0);
    at(0.25);
    EXPECT_DOUBLE_EQ(w.level, 2.0);
    const int writes = w.writes;
    animations().abortAnimation(a, true);
    EXPECT_DOUBLE_EQ(w.level, 2.0) << "an aborted animation does not jump to its end";
    // The value alone could hide a second write of 2.0; the count rules that out.
    EXPECT_EQ(w.writes, writes);
}

TEST_F(WidgetAnimationPropertyTest, WithoutAPropertyNothingIsWritten) {
    GaugeWidget w("w");
    context->renderTime = 0;
    // The animation still runs its full second and is then removed like the others.
    animations().startAnimation(new WidgetAnimationProperty(&w, nullptr, PropertyContext(), 0.0f, 1.0f),
                                qk::Easing::Linear, 1.0);
    at(0.5);
    at(1.0);
    EXPECT_EQ(w.writes, 0);
    EXPECT_FALSE(animations().hasRunningAnimations());
}

} // namespace
} // namespace zr::test
