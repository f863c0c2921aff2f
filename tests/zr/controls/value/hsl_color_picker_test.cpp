/*
 * Checks that the picker keeps its wheel, its hex field and its number fields in step, whichever
 * of them is edited. An edit becomes the picker's colour, from which the other displays are
 * rewritten, and the picker reports it with a change event of its own. Colours without a hue are
 * the delicate case, because the last hue has to be remembered rather than computed.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/zr_hsl_color_picker.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using F = ZRHslColorPicker::Field;

class HslPicker : public NumberEditFixture {
protected:
    ZRHslColorPicker* makePicker() {
        auto* p = new ZRHslColorPicker();
        panel->addChildRelative(p, WidgetZRel::Before, nullptr);
        p->setRect(0, 0, 400, 300);
        p->addEventHandler(
            [this, p](ZRWidget*, const WidgetEvent& e) {
                // Counts the picker's own change events and leaves out those targeted at the
                // widgets inside it.
                if (e.type == EventType::Changed && e.target == p) ++pickerEvents;
                return false;
            },
            4);
        return p;
    }
    // The order is three colour channels from 0 to 255, then hue in degrees with saturation and
    // lightness in percent, then four ink percentages. The expected lists depend on this order.
    static std::vector<int> values(ZRHslColorPicker* p) {
        std::vector<int> out;
        for (int f = 0; f < ZRHslColorPicker::kFieldCount; ++f) out.push_back(p->field(F(f)).getValueT());
        return out;
    }
    int pickerEvents = 0;
};

TEST_F(HslPicker, StartsAtPureRedInEveryModel) {
    auto* p = makePicker();
    EXPECT_EQ(values(p), (std::vector<int>{255, 0, 0, 0, 100, 50, 0, 100, 100, 0}));
    EXPECT_EQ(textOf(&p->getHexField()), "#FF0000");
    EXPECT_EQ(p->getWheel().getColor().value, qk::Color(255, 0, 0, 255).value);
    EXPECT_TRUE(p->getEyedropperButton().hasState(WidgetState::Disabled));
}

TEST_F(HslPicker, EveryModelRewritesTheOthers) {
    struct Case {
        F field;
        int value;
        std::vector<int> expected;
    };
    // Every row starts from pure red. In the second, lightness 25 halves red to 127.5, rounded to
    // 128. In the last, three inks at 100 take all channels to 0, and black is rewritten as 0, 0,
    // 0, 100, so even the edited field ends at 0.
    const Case cases[] = {
        {F::G, 255, {255, 255, 0, 60, 100, 50, 0, 0, 100, 0}},
        {F::L, 25, {128, 0, 0, 0, 100, 25, 0, 100, 100, 50}},
        {F::H, 120, {0, 255, 0, 120, 100, 50, 100, 0, 100, 0}},
        {F::M, 0, {255, 255, 0, 60, 100, 50, 0, 0, 100, 0}},
        {F::C, 100, {0, 0, 0, 0, 0, 0, 0, 0, 0, 100}},
    };
    for (const Case& c : cases) {
        auto* p = makePicker();
        p->field(c.field).setValueT(c.value);
        EXPECT_EQ(values(p), c.expected) << int(c.field) << " = " << c.value;
        // One edit gives one event, although rewriting the other fields changes their values too.
        EXPECT_EQ(pickerEvents, 1);
        p->die();
        pickerEvents = 0;
    }
}

TEST_F(HslPicker, GreysAndBlackKeepTheHue) {
    auto* p = makePicker();
    p->field(F::H).setValueT(200);
    // Grey has no hue of its own, so the 200 set before must stay; 128 / 255 gives lightness 50
    // percent.
    p->getHexField().setText(qk::ImmutableString("#808080"));
    p->getHexField().commitText(true);
    EXPECT_EQ(p->field(F::H).getValueT(), 200);
    EXPECT_EQ(p->field(F::S).getValueT(), 0);
    EXPECT_EQ(p->field(F::L).getValueT(), 50);
    p->field(F::K).setValueT(100);
    EXPECT_EQ(p->getColor().value, qk::Color(0, 0, 0, 255).value);
    EXPECT_EQ(p->field(F::H).getValueT(), 200);
    EXPECT_EQ(p->field(F::C).getValueT(), 0);
    p->getHexField().setText(qk::ImmutableString("#80808080"));
    p->getHexField().commitText(true);
    EXPECT_EQ(p->getColor().a(), 255) << "the hex field shows no alpha and takes none";
    p->field(F::H).setValueT(360);
    // Turning the hue of a grey changes no channel, as its saturation is 0.
    EXPECT_EQ(p->getColor().value, qk::Color(128, 128, 128, 255).value);
}

TEST_F(HslPicker, WheelDragsReachThePanelWithTheirFlag) {
    auto* p = makePicker();
    bool lastFlag = false;
    p->addEventHandler(
        [&](ZRWidget*, const WidgetEvent& e) {
            if (e.type == EventType::Changed && e.target == p) lastFlag = e.inProgress;
            return false;
        },
        5);
    WidgetEvent down = WidgetEvent::at(EventType::MouseDown, 0, 0, 0);
    // A fixed size puts the centre at (150, 150). The press at (150, 20) is then 130 pixels
    // straight above it, on the ring, which is a quarter turn or 90 degrees.
    p->getWheel().setRect(0, 0, 300, 300);
    down.targetX = 150;
    down.targetY = 20;
    down.button = MouseButton::Left;
    p->getWheel().invokeEvent(down);
    // The button has not been released, so the change still counts as in progress.
    EXPECT_TRUE(lastFlag);
    EXPECT_EQ(p->field(F::H).getValueT(), 90);
    EXPECT_EQ(p->field(F::G).getValueT(), 255);
}

} // namespace
} // namespace zr::test
