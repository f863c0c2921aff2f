/*
 * Tests a composite that shows one number in a slider and in an edit field and keeps the two in
 * step. makeComposite puts a fresh one into the fixture's panel and logs each Changed event in
 * seen, by the widget it came from. The tests then change the number through the composite, the
 * slider or the edit, and check the other parts as well as the log. Further tests cover the
 * slider's range, the placement of the edit and the resource keywords.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/controls/value/zr_number_edit_slider.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Strings = std::vector<std::string>;
using R = qk::RangeT<double>;

class NumberEditSliderTest : public NumberEditFixture {
protected:
    ZRNumberEditSlider* makeComposite() {
        auto* s = new ZRNumberEditSlider();
        panel->addChildRelative(s, WidgetZRel::Before, nullptr);
        s->setRect(10, 120, 300, 30);
        s->getLayout().setRect(0, 0, 300, 30);
        s->getLayout().invalidateLayout(3);
        s->addEventHandler(
            [this, s](ZRWidget*, const WidgetEvent& e) {
                // The target tells who reports: the composite itself, its slider, or else the
                // edit. Events that bubble up from the children are thus kept apart from the
                // composite's own.
                if (e.type == EventType::Changed)
                    seen.push_back(e.target == s ? "composite" : (e.target == &s->getSlider() ? "slider" : "edit"));
                return false;
            },
            9);
        return s;
    }
    Strings seen;
};

TEST_F(NumberEditSliderTest, SliderRangeFromClampAndRange) {
    struct Case {
        std::optional<R> range;
        std::optional<double> low, high;
        R expected;
    };
    // With no range, a lone low of 25 gives 25 to 125 and a lone high of -5 gives -105 to -5,
    // while a high of 250 leaves 0 to 100 as it is. A range outside the clamp collapses onto the
    // nearest bound: 30 to 40 under a high of 20 becomes 20 to 20. Reversed range ends are put in
    // order, and of crossed clamp bounds the low one wins, so 7 and 3 give 7 to 7.
    const Case cases[] = {
        {{}, {}, {}, {0, 100}},           {{}, 25.0, {}, {25, 125}},          {{}, {}, -5.0, {-105, -5}},
        {{}, {}, 250.0, {0, 100}},         {R(0, 1000), 10.0, 20.0, {10, 20}}, {R(30, 40), 10.0, 20.0, {20, 20}},
        {R(5, -5), {}, {}, {-5, 5}},       {{}, 7.0, 3.0, {7, 7}},
    };
    for (const Case& c : cases) {
        auto* s = makeComposite();
        s->setRange(c.range);
        s->setClamp({c.low, c.high});
        EXPECT_EQ(s->getEffectiveRange(), c.expected) << c.low.value_or(-1) << " " << c.high.value_or(-1);
        // The static function must agree with what the widget reports for the same range and
        // clamp.
        EXPECT_EQ(ZRNumberEditSlider::calcEffectiveDragRange(c.range, {c.low, c.high}), c.expected);
        s->die();
    }
}

TEST_F(NumberEditSliderTest, ClampSendsOneEventOnlyWhenTheValueMoves) {
    auto* s = makeComposite();
    s->setValueDouble(50);
    seen.clear();
    // The value 50 lies inside 0 to 80, so neither setting nor repeating this clamp may send an
    // event.
    s->setClamp({0.0, 80.0});
    s->setClamp({0.0, 80.0});
    EXPECT_TRUE(seen.empty());
    s->setClampHigh(30.0);
    // The slider moves to 30 as well, but the log must hold a single entry, from the composite.
    EXPECT_EQ(seen, (Strings{"composite"}));
    EXPECT_DOUBLE_EQ(s->getValueDouble(), 30.0);
    EXPECT_DOUBLE_EQ(s->getSlider().getValueDouble(), 30.0);
    s->setDigits(-7);
    EXPECT_EQ(s->getDigits(), -1);
    s->setDigits(500);
    EXPECT_EQ(s->getDigits(), 100);
}

TEST_F(NumberEditSliderTest, ChildrenStayInStepAndReportAsTheComposite) {
    auto* s = makeComposite();
    s->setDigits(1);
    auto& edit = s->getEditField();
    edit.setText(qk::ImmutableString("12.5*2"));
    edit.commitText(true);
    EXPECT_DOUBLE_EQ(s->getSlider().getValueDouble(), 25.0) << "typing moves the slider";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "composite");
    seen.clear();
    s->getSlider().internalSetValueDouble(40.0, true);
    EXPECT_EQ(edit.getText().toString(), "40.0") << "the slider rewrites the text";
    // Counts the composite's entries alone, so entries from the children do not matter to this
    // check.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "composite"), 1);
    EXPECT_DOUBLE_EQ(s->getValueDouble(), 40.0);
}

TEST_F(NumberEditSliderTest, WheelStepsTheSliderOnlyWhenOn) {
    auto* s = makeComposite();
    WidgetEvent wheelEvent(EventType::Wheel);
    wheelEvent.wheelDeltaY = 1.0f;
    EXPECT_TRUE(s->onEvent(wheelEvent));
    EXPECT_GT(s->getValueDouble(), 0.0);
    s->setWheel(false);
    const double before = s->getValueDouble();
    EXPECT_FALSE(s->onEvent(wheelEvent)) << "passes on to the parent";
    EXPECT_EQ(s->getValueDouble(), before);
}

TEST_F(NumberEditSliderTest, PlacementsArrangeTheChildren) {
    auto* s = makeComposite();
    auto& edit = s->getEditField();
    EXPECT_EQ(s->getLayout().getChild(0), &s->getSlider());
    EXPECT_EQ(s->getLayout().getChild(1), &edit);
    s->setEditPlacement(EditPlacement::Before);
    EXPECT_EQ(s->getLayout().getChild(0), &edit);
    s->setEditPlacement(EditPlacement::Overlay);
    EXPECT_EQ(edit.getParent(), s);
    // In overlay placement the edit leaves the layout and hangs directly below the composite,
    // which leaves the slider as the one laid out child.
    EXPECT_EQ(s->getLayout().getChildCount(), 1);
    EXPECT_TRUE(edit.getReadOnly());
    EXPECT_TRUE(edit.getIgnoreInput());
    WidgetEvent super = WidgetEvent::at(EventType::MouseDown, 5, 5, modifier::kSuper);
    super.button = MouseButton::Left;
    // The overlaid edit ignores input, so the click is sent to the composite, which has to hand
    // over to the edit.
    EXPECT_TRUE(s->invokeEvent(super));
    EXPECT_FALSE(edit.getReadOnly()) << "Super+click switches to typing";
    EXPECT_EQ(ZRWidget::getFocusedWidget(), &edit);
    // Starting from -1 shows that the call really wrote both selection ends.
    int a = -1, b = -1;
    edit.textSelectGet(a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 1));
    edit.setText(qk::ImmutableString("7"));
    WidgetEvent enter(EventType::KeyDown);
    enter.key = Key::Enter;
    EXPECT_TRUE(edit.invokeEvent(enter));
    EXPECT_TRUE(edit.getReadOnly()) << "Enter commits and returns to the slider";
    EXPECT_DOUBLE_EQ(s->getSlider().getValueDouble(), 7.0);
}

TEST_F(NumberEditSliderTest, ResourceKeywords) {
    // The value 20 is cut to the clamp's 9 and shown with two digits as 9.00. The drag-range sits
    // inside the editfield node, but it is read back as the range of the composite. That range of
    // 2 to 5 does not clamp the value, which stays at 9.
    ZRWidget* holder = loadResource("ZRNumberEditSlider\n\tedit-placement before\n\tclamp\n\t\tmin 1\n\t\tmax 9\n\tpower 2\n"
                "\tdigits 2\n\twheel 0\n\tvalue 20\n\teditfield\n\t\tdrag-range\n\t\t\tmin 2\n\t\t\tmax 5\n", {0, 200, 300, 60});
    ASSERT_NE(holder, nullptr);
    auto* s = typedCast<ZRNumberEditSlider>(holder->getFirstChild());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getEditPlacement(), EditPlacement::Before);
    EXPECT_DOUBLE_EQ(s->getValueDouble(), 9.0);
    EXPECT_DOUBLE_EQ(s->getPower(), 2.0);
    EXPECT_FALSE(s->getWheel());
    EXPECT_EQ(s->getEditField().getText().toString(), "9.00");
    ASSERT_TRUE(s->getRange().has_value());
    EXPECT_EQ(*s->getRange(), R(2, 5));
}

} // namespace
} // namespace zr::test
