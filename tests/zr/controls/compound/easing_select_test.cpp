/*
 * Checks a selector that splits one easing code between two combo boxes, one for the curve family
 * and one for the direction. The static mapping is tested alone first, then both ways round
 * through the widget: a code set from outside must show in the boxes, and a pick in a box must
 * change the code. Codes 1 to 3 have no direction, and from 4 on each family takes four codes in a
 * row. Changes are watched on the panel, outside the select, so an event that leaks from an inner
 * box is seen.
 */
#include "controls_fixture.h"
#include "support/property_table.h"
#include "zr/controls/compound/compound_widget_registrations.h"
#include "zr/controls/compound/zr_easing_select.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class EasingSelectTest : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // The select starts at code 2, which the tests below use as the value before the first
        // change.
        select = place(new ZREasingSelect(), {10, 10, 300, 24});
        watchChanged(panel);
    }
    ZREasingSelect* select = nullptr;
};

TEST(EasingSelectProperties, TableFollowsTheBoxLayoutSet) {
    expectPropertyTable(ZREasingSelect::staticTypeProperties(), ZRBoxLayout::staticTypeProperties(),
                        {{"easing", "Easing", "Easing function.", PropertyKind::Enum}}, "ZREasingSelect");
}

TEST(EasingSelectMapping, CurveAndDirectionGiveTheEasingCode) {
    struct Case {
        int curve, direction, easing;
    };
    // From curve 3 on the code is 4 + (curve - 3) * 4 + direction, so curve 7 with direction 2
    // gives 22. Clamping applies to the result, not to the parts: curve 3 with direction -5 gives
    // -1 and ends at 0, where a clamped direction would have given 4.
    const Case cases[] = {
        {0, 3, 1},   {1, 0, 2},   {2, 2, 3},  // no direction: the direction is ignored
        {3, 0, 4},   {3, 1, 5},   {3, 3, 7},   {4, 0, 8},  {7, 2, 22}, {12, 3, 43},
        {-1, 0, 0},  {13, 3, 43}, {3, -5, 0}, // out of range clamps
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZREasingSelect::toEasing(c.curve, c.direction), c.easing) << c.curve << ", " << c.direction;
}

// Every easing shows its family and direction, and the rows map back to it.
TEST_F(EasingSelectTest, EveryEasingShowsItsFamilyAndDirection) {
    // Counting down, the step from 4 to 3 also checks that a direction box in use is emptied and
    // disabled again.
    for (int e = 43; e >= 1; --e) {
        SCOPED_TRACE(e);
        select->setEasing(qk::Easing(e));
        ZRComboBox& curve = select->getCurveSelector();
        ZRComboBox& direction = select->getDirectionSelector();
        if (e <= 3) {
            EXPECT_EQ(curve.getValue(), e - 1);
            EXPECT_EQ(direction.getValue(), -1);
            EXPECT_TRUE(direction.hasState(WidgetState::Disabled));
        } else {
            // The first family with directions starts at code 4, a multiple of four, so the
            // remainder is the direction. Code 22 gives row 18 / 4 + 3 = 7 and direction 2.
            EXPECT_EQ(curve.getValue(), (e - 4) / 4 + 3);
            EXPECT_EQ(direction.getValue(), e % 4);
            EXPECT_FALSE(direction.hasState(WidgetState::Disabled));
            EXPECT_EQ(ZREasingSelect::toEasing(curve.getValue(), direction.getValue()), e);
        }
    }
}

TEST_F(EasingSelectTest, StartsLinearAndIgnoresOutOfRangeValues) {
    EXPECT_EQ(select->getValue(), 2);
    EXPECT_EQ(select->getCurveSelector().getValue(), 1);
    EXPECT_EQ(select->getDirectionSelector().getValue(), -1);
    EXPECT_TRUE(select->getDirectionSelector().hasState(WidgetState::Disabled));
    // 0 and 44 lie just outside 1 to 43 and are dropped, and 2 is already set, so none of the
    // three reports a change.
    select->setEasing(qk::Easing(0));
    select->setEasing(qk::Easing(44));
    select->setEasing(qk::Easing(2));
    EXPECT_EQ(select->getValue(), 2);
    EXPECT_TRUE(changedTargets.empty());
    // Unlike setEasing, setValue pulls a number that is too large back to the last code.
    select->setValue(100);
    EXPECT_EQ(select->getValue(), 43);
}

// Setting an easing reports once, from the select alone; the selectors'
// own change events do not leak past it.
TEST_F(EasingSelectTest, SetEasingReportsOnceFromTheSelect) {
    // 22 moves both boxes, the curve from row 1 to 7 and the direction from none to 2, so leaked
    // events would make the list longer than one.
    select->setEasing(qk::Easing(22));
    ASSERT_EQ(changedTargets.size(), 1u);
    EXPECT_EQ(changedTargets[0], select);
}

// The user's picks in the two boxes: the family keeps the last direction.
TEST_F(EasingSelectTest, PickingAFamilyKeepsTheLastDirection) {
    ZRComboBox& curve = select->getCurveSelector();
    ZRComboBox& direction = select->getDirectionSelector();
    // The direction box shows -1 while the curve is linear, so the direction used here is
    // remembered apart from the box: 4 + 0 + 1 = 5.
    curve.setValue(3);  // "Quad"
    EXPECT_EQ(select->getValue(), 5) << "EaseOutQuad: the remembered direction is Ease Out";
    direction.setValue(0);
    EXPECT_EQ(select->getValue(), 4);
    // Row 12 is nine families after row 3, and direction 0 was picked last: 4 + 9 * 4 + 0 = 40.
    curve.setValue(12);
    EXPECT_EQ(select->getValue(), 40) << "EaseInBounce keeps Ease In";
    curve.setValue(0);
    EXPECT_EQ(select->getValue(), 1);
    EXPECT_TRUE(direction.hasState(WidgetState::Disabled));
    // The value went 2, 5, 4, 40, 1: one change for each of the four picks.
    EXPECT_EQ(changedFrom(select), 4);
}

TEST_F(EasingSelectTest, ResourcesNameTheEasingExactly) {
    registerCompoundWidgets();
    struct Case {
        const char* name;
        int easing;
    };
    // Names are matched with their case, so "easeinoutsine" is as unknown as "Bogus" and both
    // leave the starting value 2.
    const Case cases[] = {{"EaseInOutSine", 22}, {"Default", 2}, {"easeinoutsine", 2}, {"Bogus", 2},
                          {"EaseOutInBounce", 43}};
    for (const Case& c : cases) {
        const std::string tree = std::string("ZREasingSelect\n\teasing ") + c.name + "\n";
        auto* root = new ZRWidget();
        // A name that is not known is no load error: the load succeeds and just the value stays as
        // it was.
        ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(root, tree.c_str()));
        auto* made = typedCast<ZREasingSelect>(root->getFirstChild());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getValue(), c.easing) << c.name;
        // root was never placed in the panel, so the test has to free it.
        delete root;
    }
}

} // namespace
} // namespace zr::test
