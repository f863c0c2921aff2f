/*
 * Feeds pointer and key input to a number edit, a colour picker and a gradient editor, then
 * compares their values, and for the picker the captured pixels, with what that input should have
 * produced. The fixture looks the three widgets up by id and records the number edit's Changed
 * events in the order they arrive. The input calls put events on the X server without drawing a
 * frame, so the tests settle before they read a value or a pixel.
 */
#include "qk/math/color_spaces.h"
#include "value_editors_window.h"
#include "zr/controls/value/zr_color_picker.h"
#include "zr/controls/value/zr_gradient_editor.h"
#include "zr/controls/value/zr_number_edit.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

// Value editors in a real window through XTest: a number edit dragged and
// stepped by keys, the colour picker's square and hue bar clicked and read
// back, a hex colour typed, and gradient stops added and dragged.

namespace e2e {
namespace {

// One tab makes a line a property of the widget above it, two tabs a property of lp. The heights
// add up to 26 + 240 + 48 = 314 px, which leaves room in the 360 px window that SetUp opens. The
// ids must match the ones looked up there.
const char* const kScene = "ZRNumberEditInt\n"
                           "\tid number\n"
                           "\tlp\n\t\twidth 120\n\t\theight 26\n"
                           "ZRColorPicker\n"
                           "\tid picker\n"
                           "\tshow-hex 1\n"
                           "\tlp\n\t\twidth 300\n\t\theight 240\n"
                           "ZRGradientEditor\n"
                           "\tid gradient\n"
                           "\tlp\n\t\twidth 300\n\t\theight 48\n";

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRNumberEditInt, ZREditFieldCustom { color: #ffffff; background-color: #303030;"
                           " font-family: \"DejaVu Sans\"; font-size: 14px }";

class ValueEditorsWindowConcurrent : public ValueEditorsWindow {
protected:
    void SetUp() override {
        ValueEditorsWindow::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before anything uses the context.
        if (IsSkipped() || HasFatalFailure()) return;
        openScene(360, 360, kScene, kSheet);
        if (HasFatalFailure()) return;
        number = zr::typedCast<zr::ZRNumberEditInt>(widget("number"));
        picker = zr::typedCast<zr::ZRColorPicker>(widget("picker"));
        gradient = zr::typedCast<zr::ZRGradientEditor>(widget("gradient"));
        ASSERT_TRUE(number && picker && gradient);
        number->addEventHandler(
            [this](zr::ZRWidget*, const zr::WidgetEvent& e) {
                // The target test keeps out a Changed that names another widget, such as a child
                // of the edit. The recorded flag is true while a change is still going on and
                // false for its final event.
                if (e.type == zr::EventType::Changed && e.target == number) numberEvents.push_back(e.inProgress);
                return false;
            },
            11);
    }

    // These point into the widget tree, which the base TearDown deletes along with the root box;
    // the fixture does not own them.
    zr::ZRNumberEditInt* number = nullptr;
    zr::ZRColorPicker* picker = nullptr;
    zr::ZRGradientEditor* gradient = nullptr;
    std::vector<bool> numberEvents;
};

TEST_F(ValueEditorsWindowConcurrent, NumberEditDragsAndStepsByKeys) {
    const qk::Vec2T<int> start = at(number, 20, 10);
    // The default of four steps matters, because the rounding happens at each move: 4 × 3 = 12,
    // while the same 40 px taken at once would come to 13.3.
    drag(start, {start.x + 40, start.y});
    EXPECT_EQ(number->getValueT(), 12) << "four moves of 10 px, each 3.33 rounded to 3";
    ASSERT_GE(numberEvents.size(), 2u);
    EXPECT_FALSE(numberEvents.back()) << "one final event on release";
    EXPECT_EQ(std::count(numberEvents.begin(), numberEvents.end(), false), 1);
    EXPECT_TRUE(number->getReadOnly()) << "a drag does not start typing";
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), number);
    // Drops the drag's events, so that the list compared below holds those of the keys alone.
    numberEvents.clear();
    tapKey(XK_Right);
    settle(1);
    tapKey(XK_Right);
    settle(1);
    tapKey(XK_Left);
    settle(1);
    EXPECT_EQ(number->getValueT(), 13);
    // Two steps right and one left take 12 to 13, and a tap gives a pair: a change in progress,
    // then its final event.
    EXPECT_EQ(numberEvents, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(ValueEditorsWindowConcurrent, PickerSquareShowsTheColourClickedAndHexIsTyped) {
    zr::ZRWidget& square = picker->getSaturationValueSelector();
    const qk::RectT<int> r = square.getPaddingRect();
    // Well inside the square, so that neither coordinate is clamped at an edge.
    const qk::Vec2T<int> p = at(&square, r.w * 3 / 4, r.h / 4);
    pointerTo(p.x, p.y);
    settle(1);
    button(1, true);
    button(1, false);
    settle(3);
    const qk::Color chosen = picker->getColor();
    EXPECT_GT(chosen.r(), 0);
    const Screenshot shot = capture();
    // Packed as 0xRRGGBB, the layout of the pixels in a Screenshot.
    const uint32_t want = uint32_t(chosen.r()) << 16 | uint32_t(chosen.g()) << 8 | chosen.b();
    EXPECT_TRUE(nearColour(shot.at(p.x, p.y), want, 4)) << saveLastFrame("square");

    zr::ZRHexColorEditField& hex = picker->getHexField();
    const qk::Vec2T<int> h = at(&hex, 20, 8);
    click(h.x, h.y);
    settle(2);
    // Typing makes sense only once the hex field has the focus, so a click that missed it stops
    // the test here.
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), &hex);
    // "#" is Shift with the key of "3".
    holdKey(XK_Shift_L, true);
    tapKey(XK_numbersign);
    holdKey(XK_Shift_L, false);
    // The keysym of a Latin-1 character equals its code, so the digits and letters can be passed
    // on as they are.
    for (char c : std::string("00ff00")) tapKey((unsigned long)(unsigned char)c);
    settle(2);
    // Read before Return commits the text, to show in a failure message whether the keys or the
    // commit went astray.
    const std::string typed = hex.getText().toString();
    tapKey(XK_Return);
    settle(2);
    EXPECT_EQ(picker->getColor().value, qk::Color(0, 255, 0, 255).value) << "typed " << typed;
}

// A click on the hue bar: the picker takes the hue under the pointer, the
// bar shows that hue there and the square repaints in it.
TEST_F(ValueEditorsWindowConcurrent, HueBarClickSetsTheHueShownUnderThePointer) {
    zr::ZRColorHueSlider& bar = picker->getHueSlider();
    const qk::RectT<int> r = bar.getPaddingRect();
    ASSERT_GT(r.h, 60);
    const qk::Vec2T<int> p = at(&bar, r.w / 2, r.h / 3);
    click(p.x, p.y);
    settle(3);
    const float hue = picker->getColorHsv().hue;
    // The tolerance is the hue that one and a half pixels span. On a bar 240 px high the click
    // lands at 80, which is a hue of 0.333, give or take 0.006.
    EXPECT_NEAR(hue, 1.0f / 3.0f, 1.5f / float(r.h)) << "green, a third of the way down";
    EXPECT_EQ(bar.getHue(), hue);
    const auto rgb = [](qk::Color c) { return uint32_t(c.r()) << 16 | uint32_t(c.g()) << 8 | c.b(); };
    const uint32_t pure = rgb(qk::Color(qk::ColorHSVA(hue, 1, 1, 1)));
    const Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(p.x, p.y), pure, 8)) << std::hex << shot.at(p.x, p.y) << saveLastFrame("bar");
    zr::ZRWidget& square = picker->getSaturationValueSelector();
    const qk::RectT<int> sq = square.getPaddingRect();
    // One pixel in from the top right corner, where saturation and value are almost 1; the wider
    // tolerance below allows for that pixel.
    const qk::Vec2T<int> corner = at(&square, sq.w - 2, 1);
    EXPECT_TRUE(nearColour(shot.at(corner.x, corner.y), pure, 10))
        << "the square's top right is the pure hue " << std::hex << shot.at(corner.x, corner.y)
        << saveLastFrame("square");
}

TEST_F(ValueEditorsWindowConcurrent, GradientStopsAreAddedAndDragged) {
    const qk::RectT<int> r = gradient->getPaddingRect();
    const qk::Vec2T<int> p = at(gradient, r.w / 4, 6);
    // No frame runs between the two clicks, so the clock stands still and they count as a double
    // click.
    click(p.x, p.y);
    click(p.x, p.y);
    settle(2);
    ASSERT_EQ(gradient->getGradient().count(), 4) << "a double click adds a stop";
    EXPECT_EQ(gradient->getSelectedIndex(), 1);
    // xFromPosition includes the left edge of the padding rectangle, which at() adds again, so it
    // is taken off first.
    const qk::Vec2T<int> stop = at(gradient, gradient->xFromPosition(gradient->getGradient().stops[1].position) - r.x,
                                   r.h / 2);
    // The stop starts near 0.25 and moves by an eighth of the width: 0.25 + 0.125 = 0.375.
    drag(stop, {stop.x + r.w / 8, stop.y});
    EXPECT_NEAR(gradient->getGradient().stops[1].position, 0.375, 0.01);
    EXPECT_FALSE(gradient->isDragging());
}

} // namespace
} // namespace e2e
