#include "qk/math/color_spaces.h"
#include "value_editors_window.h"
#include "zr/controls/value/zr_hsl_color_picker.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/value/zr_number_edit_dropdown.h"
#include "zr/controls/value/zr_number_edit_range.h"
#include "zr/controls/value/zr_number_edit_slider.h"
#include "zr/runtime/viewport.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

// The composite value editors in a real window through XTest: the slider
// composite dragged, the dropdown's slider popup opened by a press on its
// caret that drags on and closed again, the range edit typed into at both
// ends, and the HSL wheel's ring and triangle clicked. What the fields show
// is compared with the glyphs of a plain number edit showing the same value.

namespace e2e {
namespace {

const char* const kScene = "ZRNumberEditSlider\n"
                           "\tid slider\n"
                           "\tlp\n\t\twidth 300\n\t\theight 26\n"
                           "ZRNumberEditDropdown\n"
                           "\tid dropdown\n"
                           "\tlp\n\t\twidth 160\n\t\theight 26\n"
                           "ZRNumberEditRangeInt\n"
                           "\tid range\n"
                           "\tlp\n\t\twidth 200\n\t\theight 26\n"
                           "ZRNumberEditFloat\n"
                           "\tid reference\n"
                           "\tlp\n\t\twidth 90\n\t\theight 26\n"
                           "ZRHslColorPicker\n"
                           "\tid hsl\n"
                           "\tlp\n\t\twidth 560\n\t\theight 280\n";

constexpr uint32_t kThumb = 0xF0F0F0;

const char* const kSheet =
    "#root { background-color: #202020 }"
    "ZRNumberEdit, ZRNumberEditInt, ZRNumberEditFloat, ZRNumberEditDropdown, ZREditFieldCustom { color: #ffffff;"
    " background-color: #303030; font-family: \"DejaVu Sans\"; font-size: 14px }"
    "ZRSlider { background-color: #404040 }"
    "ZRSliderRange { background-color: #4080ff }"
    "ZRSliderThumb { width: 20px; height: 20px; background-color: #f0f0f0 }"
    "ZRIcon { width: 12px; height: 12px }";

uint32_t rgbOf(qk::Color c) { return uint32_t(c.r()) << 16 | uint32_t(c.g()) << 8 | c.b(); }

class ValueCompositesWindowConcurrent : public ValueEditorsWindow {
protected:
    void SetUp() override {
        ValueEditorsWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openScene(600, 420, kScene, kSheet);
        if (HasFatalFailure()) return;
        // The slider popup lives in the viewport's root, beside the styled box.
        viewport->root->setOwnStyleContext(&styles);
        slider = zr::typedCast<zr::ZRNumberEditSlider>(widget("slider"));
        dropdown = zr::typedCast<zr::ZRNumberEditDropdown>(widget("dropdown"));
        range = zr::typedCast<zr::ZRNumberEditRangeInt>(widget("range"));
        reference = zr::typedCast<zr::ZRNumberEditFloat>(widget("reference"));
        hsl = zr::typedCast<zr::ZRHslColorPicker>(widget("hsl"));
        ASSERT_TRUE(slider && dropdown && range && reference && hsl);
        for (zr::ZRWidget* w : {static_cast<zr::ZRWidget*>(slider), static_cast<zr::ZRWidget*>(range)})
            w->addEventHandler(
                [this, w](zr::ZRWidget*, const zr::WidgetEvent& e) {
                    if (e.type == zr::EventType::Changed && e.target == w) changes.push_back(e.inProgress);
                    return false;
                },
                11);
        settle();
    }
    void TearDown() override {
        if (viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        ValueEditorsWindow::TearDown();
    }
    // Clock time past a popup's fade.
    void fade() {
        for (int i = 0; i < 40; ++i)
            step(1.0 / 60);
        settle();
    }
    // Whether the text area of a field shows the glyphs a plain number edit
    // draws for value: both are read from one frame.
    bool showsValue(const qk::RectT<int>& area, double value) {
        reference->setValueDouble(value);
        settle(2);
        const Screenshot shot = capture();
        const InkMask shown = textInk(shot, area);
        const InkMask wanted = textInk(shot, reference->getPaddingRectInRoot());
        // One font, size and colour on one background: the same text gives
        // the same pixels, a digit apart gives dozens.
        const int differing = differingPixels(shown, wanted);
        EXPECT_GT(wanted.count(), 10) << "the reference draws its text";
        EXPECT_LE(differing, wanted.count() / 50) << reference->getText().view();
        return wanted.count() > 10 && differing <= wanted.count() / 50;
    }
    void typeInto(zr::ZRWidget* field, const std::string& text) {
        const qk::RectT<int> r = field->getPaddingRectInRoot();
        click(r.x + r.w / 2, r.y + r.h / 2);
        settle(2);
        for (char c : text)
            tapKey((unsigned long)(unsigned char)c);
        settle(1);
        tapKey(XK_Return);
        settle(2);
    }
    qk::Vec2T<int> thumbCentre(zr::ZRSlider& s) {
        const qk::RectT<int> t = s.getThumb().getRectInRoot();
        return {t.x + t.w / 2, t.y + t.h / 2};
    }

    zr::ZRNumberEditSlider* slider = nullptr;
    zr::ZRNumberEditDropdown* dropdown = nullptr;
    zr::ZRNumberEditRangeInt* range = nullptr;
    zr::ZRNumberEditFloat* reference = nullptr;
    zr::ZRHslColorPicker* hsl = nullptr;
    std::vector<bool> changes;
};

TEST_F(ValueCompositesWindowConcurrent, DraggingTheSliderSetsTheValueTheFieldShows) {
    zr::ZRSlider& s = slider->getSlider();
    ASSERT_EQ(s.getRange(), qk::RangeT<double>(0, 100)) << "no clamp: 0 to 100";
    const int travel = s.getTravel();
    ASSERT_GT(travel, 100);
    const qk::Vec2T<int> from = thumbCentre(s);
    drag(from, {from.x + 64, from.y});
    const double want = 100.0 * 64 / travel;
    EXPECT_NEAR(s.getValueDouble(), want, 1e-6);
    EXPECT_EQ(slider->getValueDouble(), s.getValueDouble()) << "the edit took the slider's value";
    EXPECT_NEAR(std::stod(slider->getText().toString()), want, 1e-3) << slider->getText().view();
    ASSERT_FALSE(changes.empty());
    EXPECT_FALSE(changes.back()) << "the composite closes the drag with a final Changed";
    const Screenshot shot = capture();
    const qk::Vec2T<int> thumb = thumbCentre(s);
    EXPECT_NEAR(thumb.x, from.x + 64, 1);
    EXPECT_TRUE(nearColour(shot.at(thumb.x, thumb.y), kThumb, 8)) << saveLastFrame("thumb");
    EXPECT_TRUE(showsValue(slider->getEditField().getPaddingRectInRoot(), slider->getValueDouble())) << saveLastFrame("field");
}

// One press on the caret opens the popup and drags its slider; a second
// press on the caret closes it and the window shows what it showed before.
TEST_F(ValueCompositesWindowConcurrent, TheCaretOpensASliderPopupThatDragsTheValueAndClosesAgain) {
    const qk::RectT<int> caret = dropdown->getButton().getRectInRoot();
    ASSERT_GT(caret.w, 0);
    const qk::RectT<int> edit = dropdown->getRectInRoot();
    const Screenshot before = capture();
    const qk::Vec2T<int> from{caret.x + caret.w / 2, caret.y + caret.h / 2};
    drag(from, {from.x + 48, from.y});
    fade();
    zr::ZRSliderPopup* popup = dropdown->getPopupIfOpen();
    ASSERT_NE(popup, nullptr) << saveLastFrame("no-popup");
    zr::ZRSlider& s = popup->getSlider();
    EXPECT_EQ(s.getRange(), qk::RangeT<double>(0, 100));
    EXPECT_GT(dropdown->getValueDouble(), 0.0) << "the press dragged the popup's slider";
    EXPECT_NEAR(dropdown->getValueDouble(), 100.0 * 48 / s.getTravel(), 1e-6);
    EXPECT_EQ(dropdown->getValueDouble(), s.getValueDouble());
    const qk::RectT<int> shown = popup->getRectInRoot();
    EXPECT_GE(shown.y, edit.y + edit.h - 1) << "below the field";
    EXPECT_GE(shown.w, edit.w) << "at least as wide as the field";
    const qk::Vec2T<int> thumb = thumbCentre(s);
    const Screenshot popupShot = capture();
    EXPECT_TRUE(nearColour(popupShot.at(thumb.x, thumb.y), kThumb, 8)) << saveLastFrame("popup");
    // The field's text lies left of the caret.
    const qk::RectT<int> field = dropdown->getPaddingRectInRoot();
    EXPECT_TRUE(showsValue(qk::RectT<int>(field.x, field.y, caret.x - field.x, field.h), dropdown->getValueDouble()))
        << saveLastFrame("text");

    click(from.x, from.y);
    fade();
    EXPECT_EQ(dropdown->getPopupIfOpen(), nullptr) << saveLastFrame("still-open");
    const Screenshot after = capture();
    EXPECT_EQ(after.at(thumb.x, thumb.y), before.at(thumb.x, thumb.y)) << "the popup left no trace"
                                                                        << saveLastFrame("closed");
}

// Typing a minimum above the maximum raises the maximum, and a maximum
// below the minimum lowers the minimum; each commit is one Changed.
TEST_F(ValueCompositesWindowConcurrent, TheRangeEditKeepsItsMinimumAtOrBelowItsMaximum) {
    ASSERT_EQ(range->getValueRange(), qk::RangeT<int>(0, 100));
    changes.clear();
    typeInto(&range->getMinEdit(), "150");
    EXPECT_EQ(range->getValueRange(), qk::RangeT<int>(150, 150)) << saveLastFrame("min");
    EXPECT_EQ(std::count(changes.begin(), changes.end(), false), 1);
    EXPECT_TRUE(showsValue(range->getMaxEdit().getPaddingRectInRoot(), 150)) << saveLastFrame("max-follows");

    changes.clear();
    typeInto(&range->getMaxEdit(), "-10");
    EXPECT_EQ(range->getValueRange(), qk::RangeT<int>(-10, -10)) << saveLastFrame("max");
    EXPECT_EQ(std::count(changes.begin(), changes.end(), false), 1);
    EXPECT_TRUE(showsValue(range->getMinEdit().getPaddingRectInRoot(), -10)) << saveLastFrame("min-follows");
}

// A click on the ring sets the hue there and leaves saturation and
// lightness; a click in the turned triangle then sets those two. Each time
// the wheel's cursor under the pointer shows the colour, and the picker's
// hex field spells it.
TEST_F(ValueCompositesWindowConcurrent, TheWheelsRingSetsTheHueAndItsTriangleSaturationAndLightness) {
    zr::ZRHslColorWheel& wheel = hsl->getWheel();
    const qk::RectT<int> r = wheel.getPaddingRect();
    const float outer = wheel.outerRadius(r);
    ASSERT_GT(outer, 60.0f);
    const auto hexOf = [](qk::Color c) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r(), c.g(), c.b());
        return std::string(text);
    };

    const double angle = 2.0 * std::numbers::pi / 3.0;
    const float mid = (outer + 0.78f * outer) / 2;
    const qk::Vec2T<float> centre{float(r.x) + float(r.w) / 2, float(r.y) + float(r.h) / 2};
    const qk::Vec2T<int> ring =
        toWindow(&wheel, {centre.x + mid * float(std::cos(angle)), centre.y - mid * float(std::sin(angle))});
    click(ring.x, ring.y);
    settle(3);
    const qk::ColorHSLA afterRing = wheel.getColorHsl();
    EXPECT_NEAR(afterRing.hue, 1.0f / 3.0f, 0.01f) << "green, a third of the way round";
    EXPECT_EQ(afterRing.saturation, 1.0f);
    EXPECT_EQ(afterRing.lightness, 0.5f);
    EXPECT_FALSE(wheel.isChangeInProgress());
    Screenshot shot = capture();
    const uint32_t pure = rgbOf(qk::Color(qk::ColorHSLA(afterRing.hue, 1, 0.5f, 1)));
    EXPECT_TRUE(nearColour(shot.at(ring.x, ring.y), pure, 8)) << std::hex << shot.at(ring.x, ring.y)
                                                              << saveLastFrame("ring");
    EXPECT_EQ(hsl->getHexField().getText().toString(), hexOf(hsl->getColor()));

    // Weights 0.5, 0.3 and 0.2 of the hue, white and black corners.
    qk::Vec2T<float> p0, p1, p2;
    wheel.triangleCorners(r, p0, p1, p2);
    const qk::Vec2T<float> inside{p0.x * 0.5f + p1.x * 0.3f + p2.x * 0.2f, p0.y * 0.5f + p1.y * 0.3f + p2.y * 0.2f};
    const qk::Vec2T<int> tri = toWindow(&wheel, inside);
    click(tri.x, tri.y);
    settle(3);
    const qk::ColorHSLA afterTriangle = wheel.getColorHsl();
    EXPECT_EQ(afterTriangle.hue, afterRing.hue) << "the triangle keeps the hue";
    EXPECT_NEAR(afterTriangle.saturation, 0.5f, 0.03f);
    EXPECT_NEAR(afterTriangle.lightness, 0.55f, 0.03f);
    EXPECT_EQ(hsl->getColor().value, wheel.getColor().value) << "the picker follows its wheel";
    shot = capture();
    EXPECT_TRUE(nearColour(shot.at(tri.x, tri.y), rgbOf(wheel.getColor()), 8))
        << std::hex << shot.at(tri.x, tri.y) << " for " << rgbOf(wheel.getColor()) << saveLastFrame("triangle");
    EXPECT_EQ(hsl->getHexField().getText().toString(), hexOf(hsl->getColor()));
}

} // namespace
} // namespace e2e
