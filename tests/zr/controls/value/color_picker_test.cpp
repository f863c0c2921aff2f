/*
 * Tests the colour picker, the button and swatch that open it in a popup, and the conversion
 * between 8-bit colours and HSVA that they rest on. Pointer input is given in a widget's local
 * coordinates, mapped to the root and processed with a frame. A handler on the widget under test
 * logs its Changed events as "step" while a change is in progress and as "final" once it is
 * complete. Tests clear that log after their set-up, so it holds just what the checked action
 * sent.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/controls/value/zr_color_button.h"
#include "zr/controls/value/zr_color_picker.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr::test {
namespace {

using Strings = std::vector<std::string>;

class ColorPickerTest : public NumberEditFixture {
protected:
    ZRColorPicker* makePicker(qk::RectT<int> r = {10, 10, 300, 250}) {
        auto* p = new ZRColorPicker();
        panel->addChildRelative(p, WidgetZRel::Before, nullptr);
        p->setRect(r);
        p->invokeProcess();
        p->addEventHandler(
            [this, p](ZRWidget*, const WidgetEvent& e) {
                // The target check leaves out Changed events that come up from the picker's own
                // parts, such as its sliders.
                if (e.target == p && e.type == EventType::Changed) changes.push_back(e.inProgress ? "step" : "final");
                return false;
            },
            8);
        return p;
    }
    // A point given from the padding rectangle's corner, in the root.
    static qk::Vec2T<int> inRoot(ZRWidget* w, qk::Vec2T<int> local) {
        const qk::RectT<int> r = w->getPaddingRectInRoot();
        return {r.x + local.x, r.y + local.y};
    }
    void press(ZRWidget* w, qk::Vec2T<int> local) { pointer(w, local, true); }
    void release(ZRWidget* w, qk::Vec2T<int> local) { pointer(w, local, false); }
    // The local point may lie outside the widget, even at negative coordinates; the drag tests use
    // this to check clamping.
    void move(ZRWidget* w, qk::Vec2T<int> local) {
        ZRSystem::getIO().invokeMouseMove(vp, inRoot(w, local), 0);
        frameInput();
    }
    void pointer(ZRWidget* w, qk::Vec2T<int> local, bool down) {
        const qk::Vec2T<int> at = inRoot(w, local);
        PlatformIO& io = ZRSystem::getIO();
        // The pointer is brought to the spot before the button changes, and a single frame then
        // handles both events.
        io.invokeMouseMove(vp, at, 0);
        io.invokeMouseButton(vp, at, MouseButton::Left, down, 0);
        frameInput();
    }
};

TEST(ColorRoundTrip, ColoursSurviveTheTripThroughHsva) {
    const qk::Color table[] = {
        {0, 0, 0, 255},       {255, 255, 255, 255}, {128, 128, 128, 255}, {1, 1, 1, 255},   {255, 0, 0, 255},
        {0, 255, 0, 255},     {0, 0, 255, 255},     {255, 255, 0, 255},   {0, 255, 255, 255}, {255, 0, 255, 255},
        {255, 128, 0, 64},    {12, 200, 99, 0},     {254, 1, 1, 128},     {10, 10, 11, 255},
    };
    // Hue and saturation are well away from 0, so for the black and grey entries the kept values
    // differ from those of a plain conversion, and the check shows that the difference doesn't
    // reach the 8-bit colour.
    const qk::ColorHSVA previous(0.6f, 0.7f, 0.8f, 1.0f);
    for (qk::Color c : table) {
        EXPECT_EQ(qk::Color(qk::ColorHSVA(c)).value, c.value) << std::hex << c.value;
        const qk::ColorHSVA kept = ZRColorPicker::hsvaKeepingHue(c, previous);
        EXPECT_EQ(qk::Color(kept).value, c.value) << "keeping the hue never changes the colour " << std::hex << c.value;
    }
}

// Black has neither hue nor saturation of its own, so both stay from before. Grey does have a
// saturation, 0, and so keeps just the hue. Without this, passing through black or grey would turn
// the square red.
TEST_F(ColorPickerTest, HueSurvivesBlackAndGrey) {
    auto* p = makePicker();
    p->setColorHsv({0.6f, 0.8f, 0.9f, 1.0f});
    p->setColor(qk::Color(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(p->getColorHsv().hue, 0.6f);
    EXPECT_FLOAT_EQ(p->getColorHsv().saturation, 0.8f) << "black keeps the saturation too";
    EXPECT_FLOAT_EQ(p->getSaturationValueSelector().getColorHsv().hue, 0.6f) << "the square stays blue";
    p->setColor(qk::Color(128, 128, 128, 255));
    EXPECT_FLOAT_EQ(p->getColorHsv().hue, 0.6f);
    EXPECT_FLOAT_EQ(p->getColorHsv().saturation, 0.0f);
    changes.clear();
    p->setColor(qk::Color(128, 128, 128, 255));
    EXPECT_TRUE(changes.empty()) << "the colour already shown sends nothing";
}

TEST_F(ColorPickerTest, OpacityOptionForcesOpaque) {
    auto* p = makePicker();
    p->setColor(qk::Color(255, 0, 0, 128));
    changes.clear();
    // Hiding the slider is itself a colour change here: alpha goes from 128 to 255, which sends
    // one final Changed. Later colours are made opaque as they are set.
    p->setShowOpacity(false);
    EXPECT_EQ(p->getColor().a(), 255);
    EXPECT_EQ(changes, (Strings{"final"}));
    EXPECT_EQ(p->getOpacitySlider().getVisibility(), Visibility::Gone);
    p->setColor(qk::Color(0, 0, 255, 10));
    EXPECT_EQ(p->getColor().a(), 255);
}

TEST_F(ColorPickerTest, HexFieldStaysInStep) {
    auto* p = makePicker();
    p->setShowHex(true);
    p->setColor(qk::Color(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(p->getHexField().getText().toString(), "#11223344");
    p->setHexUppercase(false);
    // Setting the text alone is not yet a colour change; the commit below applies it.
    p->getHexField().setText(qk::ImmutableString("#abcdef"));
    changes.clear();
    p->getHexField().commitText(true);
    EXPECT_EQ(p->getColor().value, qk::Color(0xAB, 0xCD, 0xEF, 0xFF).value);
    EXPECT_EQ(changes, (Strings{"final"}));
    // Six digits carry no alpha, so it becomes FF, and the field is rewritten from the resulting
    // colour with all eight digits in lower case.
    EXPECT_EQ(p->getHexField().getText().toString(), "#abcdefff");
}

TEST_F(ColorPickerTest, SquareAndBarsFollowThePointer) {
    auto* p = makePicker();
    auto& square = p->getSaturationValueSelector();
    const qk::RectT<int> area = square.getPaddingRect();
    ASSERT_GE(area.w, 200);
    ASSERT_GE(area.h, 200);
    // Rounded down to a multiple of 4 so that the quarter points are whole pixels. The expected
    // values still divide by the true size: at a width of 203, w is 200, the press is at 150 and
    // the saturation 150 / 203.
    const int w = area.w / 4 * 4, h = area.h / 4 * 4;
    // The hue check further down divides by this height.
    ASSERT_GT(p->getHueSlider().getPaddingRect().h, 0);
    p->setColorHsv({0.0f, 0.0f, 0.0f, 1.0f});
    changes.clear();
    press(&square, {w * 3 / 4, h / 4});
    EXPECT_NEAR(p->getColorHsv().saturation, double(w * 3 / 4) / area.w, 1e-6);
    // Value runs from 1 at the top to 0 at the bottom, hence the subtraction; saturation grows
    // from left to right.
    EXPECT_NEAR(p->getColorHsv().value, 1.0 - double(h / 4) / area.h, 1e-6);
    // The drag goes on outside the square, with each axis clamped by itself: x below 0 gives
    // saturation 0, y past the bottom gives value 0.
    move(&square, {-40, area.h + 20});
    EXPECT_EQ(p->getColorHsv().saturation, 0.0f) << "left of the square";
    EXPECT_EQ(p->getColorHsv().value, 0.0f) << "below the square";
    move(&square, {100, -30});
    EXPECT_EQ(p->getColorHsv().value, 1.0f) << "above the square";
    release(&square, {100, -30});
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), "final");
    // Everything before the release was sent as a step, so a whole drag yields a single final
    // change.
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "final"), 1);

    auto& hue = p->getHueSlider();
    changes.clear();
    const int hueHeight = hue.getPaddingRect().h;
    press(&hue, {5, hueHeight / 2});
    EXPECT_NEAR(p->getColorHsv().hue, double(hueHeight / 2) / hueHeight, 1e-6);
    move(&hue, {5, hueHeight + 30});
    // The bottom end stays at 1 and must not wrap to 0, which is the same red but would throw the
    // bar back to its top.
    EXPECT_EQ(p->getColorHsv().hue, 1.0f) << "past the bottom is red at hue 1";
    release(&hue, {5, hueHeight + 30});
    EXPECT_EQ(changes.back(), "final");

    auto& opacity = p->getOpacitySlider();
    changes.clear();
    const int opacityHeight = opacity.getPaddingRect().h;
    // The top of the bar is fully opaque, and alpha falls towards the bottom, so three quarters
    // down leaves about 0.25.
    press(&opacity, {5, 0});
    EXPECT_EQ(p->getColorHsv().alpha, 1.0f);
    move(&opacity, {5, opacityHeight * 3 / 4});
    EXPECT_NEAR(p->getColorHsv().alpha, 1.0 - double(opacityHeight * 3 / 4) / opacityHeight, 1e-6);
    // The x of 300 is far off the bar; the drag still receives this release and ends with its one
    // final change.
    release(&opacity, {300, opacityHeight * 3 / 4});
    EXPECT_EQ(changes.back(), "final") << "the release outside ends the drag";
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "final"), 1);
}

TEST_F(ColorPickerTest, ButtonOpensThePopupAndTakesItsChanges) {
    auto* b = new ZRColorButton();
    panel->addChildRelative(b, WidgetZRel::Before, nullptr);
    b->setRect(10, 10, 60, 24);
    b->setShowHex(true);
    b->setColor(qk::Color(0, 0, 255, 255));
    b->addEventHandler(
        [this, b](ZRWidget*, const WidgetEvent& e) {
            // Counts the button's own Changed, not one that started in another widget.
            if (e.target == b && e.type == EventType::Changed) changes.push_back(e.inProgress ? "step" : "final");
            return false;
        },
        8);
    WidgetEvent click(EventType::Click);
    b->invokeEvent(click);
    ZRPopupWindow* popup = b->getPopup();
    ASSERT_NE(popup, nullptr);
    auto* picker = typedCast<ZRColorPicker>(popup->getFirstChild());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->getShowHex());
    EXPECT_EQ(picker->getColor().value, qk::Color(0, 0, 255, 255).value);
    picker->setColor(qk::Color(128, 128, 128, 255));
    EXPECT_EQ(b->getColor().value, qk::Color(128, 128, 128, 255).value);
    // The picker itself would keep the blue hue under this grey. The button works from the 8-bit
    // colour instead, where grey has no hue, and so shows 0.
    EXPECT_EQ(b->getColorHsv().hue, 0.0f) << "the button keeps the rounded grey's hue";
    // One change in the picker reaches the button's listeners as one final Changed, not as an echo
    // for each side.
    EXPECT_EQ(changes, (Strings{"final"}));
    WidgetEvent close(EventType::Shortcut);
    close.value = int32_t(makeZRID("close"));
    EXPECT_TRUE(b->invokeEvent(close));
    runMessages();
}

TEST_F(ColorPickerTest, SwatchOnlyOpensWhenEditable) {
    auto* s = new ZRColorSwatch();
    panel->addChildRelative(s, WidgetZRel::Before, nullptr);
    s->setRect(10, 10, 40, 40);
    WidgetEvent click(EventType::Click);
    // A swatch that isn't editable leaves the click unhandled, so it can go on to a parent, and
    // creates no popup.
    EXPECT_FALSE(s->invokeEvent(click));
    EXPECT_EQ(s->getPopup(), nullptr);
    s->setEditable(true);
    EXPECT_TRUE(s->invokeEvent(click));
    ASSERT_NE(s->getPopup(), nullptr);
    auto* picker = typedCast<ZRColorPicker>(s->getPopup()->getFirstChild());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->getShowOpacity());
    EXPECT_FALSE(picker->getShowHex());
    picker->setColor(qk::Color(10, 20, 30, 40));
    EXPECT_EQ(s->getColor().value, qk::Color(10, 20, 30, 40).value);
    s->setShape(ColorSwatchShape::Circle);
    s->setRect(10, 10, 60, 40);
    // The circle's area is the largest square that fits, centred: the side is min(60, 40) = 40 and
    // x is (60 - 40) / 2 = 10.
    EXPECT_EQ(s->colorRect(), (qk::RectT<int>(10, 0, 40, 40)));
}

TEST_F(ColorPickerTest, ResourceKeywords) {
    // In the picker's block show-opacity stands before the colour, so the 80 in #0000FF80 is
    // replaced by full alpha. The swatch has no such option and keeps it as 128.
    ZRWidget* holder = loadResource("ZRColorSwatch\n\tcolor #FF000080\n\tshape Circle\n\teditable 1\n"
                "ZRColorButton\n\tshow-hex 1\n\tcolor #00FF00\n"
                "ZRColorPicker\n\tshow-opacity 0\n\tcolor #0000FF80\n", {0, 0, 300, 300});
    ASSERT_NE(holder, nullptr);
    auto* s = typedCast<ZRColorSwatch>(holder->getChild(0));
    auto* b = typedCast<ZRColorButton>(holder->getChild(1));
    auto* p = typedCast<ZRColorPicker>(holder->getChild(2));
    ASSERT_TRUE(s && b && p);
    EXPECT_EQ(s->getColor().value, qk::Color(255, 0, 0, 128).value);
    EXPECT_EQ(s->getShape(), ColorSwatchShape::Rect) << "only the exact spelling makes a circle";
    EXPECT_TRUE(s->getEditable());
    EXPECT_TRUE(b->getShowHex());
    EXPECT_EQ(b->getColor().value, qk::Color(0, 255, 0, 255).value);
    EXPECT_EQ(p->getColor().value, qk::Color(0, 0, 255, 255).value);
    // The parts of the picker are registered under their own names too, although the text above
    // doesn't use them.
    for (const char* name : {"ZRColorSaturationValueSelector", "ZRColorHueSlider", "ZRColorOpacitySlider"})
        EXPECT_TRUE(WidgetRegistry::instance().isRegistered(name)) << name;
}

} // namespace
} // namespace zr::test
