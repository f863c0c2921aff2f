// What the user sees where they click: the square, the hue bar and the HSL
// wheel drawn through the GL renderer, the pixel under the press read back.
#include "widget_render_fixture.h"
#include "zr/controls/value/color_picker_parts.h"
#include "zr/controls/value/zr_color_swatch.h"
#include "zr/controls/value/zr_hsl_color_wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace zr::test {
namespace {

// Presses go straight to the widget in its own coordinates, while pixels are read in the
// coordinates of the whole picture: the hue bar placed at x = 20 is pressed at 15 and read back at
// 35.
class ColorRender : public WidgetRenderFixture {
protected:
    static void press(ZRWidget* w, int x, int y) {
        WidgetEvent e = WidgetEvent::at(EventType::MouseDown, x, y, 0);
        e.button = MouseButton::Left;
        w->invokeEvent(e);
    }
    // The pixel drawn at (x, y) within a few steps of 8-bit rounding.
    void expectPixel(int x, int y, qk::Color expected, int tolerance = 3) {
        // Drawing anew on every call makes the pixel reflect the press or setter that ran just
        // before.
        const gltest::Picture& p = render();
        ASSERT_GT(p.width, x);
        const uint8_t* px = p.at(x, y);
        const int got[3] = {px[0], px[1], px[2]};
        const int want[3] = {expected.r(), expected.g(), expected.b()};
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - want[c]), tolerance)
                << "channel " << c << " at " << x << "," << y << ": " << got[c] << " for " << want[c];
    }
};

TEST_F(ColorRender, TheSquareShowsThePickedColourUnderThePress) {
    auto* square = add<ZRColorSaturationValueSelector>({0, 0, 200, 120});
    square->setColorHsv({0.6f, 0.0f, 0.0f, 1.0f});
    // 150 of 200 gives saturation 0.75. Value falls from 1 at the top to 0 at the bottom, so 30 of
    // 120 gives 1 - 0.25 = 0.75.
    press(square, 150, 30);
    const qk::ColorHSVA& c = square->getColorHsv();
    EXPECT_NEAR(c.saturation, 0.75, 1e-6);
    EXPECT_NEAR(c.value, 0.75, 1e-6);
    expectPixel(150, 30, qk::Color(c));
    // Two pixels from the right edge and one from the top, saturation and value are about 0.99,
    // hence the wider tolerance against the full colour.
    expectPixel(198, 1, qk::Color(qk::ColorHSVA(0.6f, 1, 1, 1)), 12);
}

TEST_F(ColorRender, TheHueBarShowsTheHueUnderThePress) {
    auto* bar = add<ZRColorHueSlider>({20, 0, 30, 120});
    press(bar, 15, 40);
    EXPECT_NEAR(bar->getHue(), 40.0 / 120.0, 1e-6);
    expectPixel(35, 40, qk::Color(qk::ColorHSVA(bar->getHue(), 1, 1, 1)), 12);
}

TEST_F(ColorRender, TheWheelShowsTheHueOnItsRingAndTheColourInItsTriangle) {
    auto* wheel = add<ZRHslColorWheel>({0, 0, 120, 120});
    const qk::RectT<int> r = wheel->getPaddingRect();
    // The ring spans 0.78 R to R, so mid runs through the middle of its band. Going left from the
    // centre at 60 is half a turn, hue 0.5.
    const float R = wheel->outerRadius(r), mid = (R + 0.78f * R) / 2;
    const int x = int(std::lround(60 - mid)), y = 60;
    press(wheel, x, y);
    EXPECT_NEAR(wheel->getColorHsl().hue, 0.5, 1e-6);
    expectPixel(x, y, qk::Color(qk::ColorHSLA(0.5f, 1, 0.5f, 1)), 12);
    // Close to the centre, well inside the ring, a press picks saturation and lightness; the
    // selector must then lie within a pixel of it.
    press(wheel, 62, 58);
    const qk::Vec2T<float> at = wheel->slSelectorPos(r);
    EXPECT_NEAR(at.x, 62, 1.0);
    EXPECT_NEAR(at.y, 58, 1.0);
    expectPixel(62, 58, wheel->getColor());
}

TEST_F(ColorRender, TranslucentSwatchesShowOpaqueBesideTranslucent) {
    auto* swatch = add<ZRColorSwatch>({0, 0, 100, 40});
    swatch->setColor(qk::Color(255, 0, 0, 128));
    // Over the checkerboard's white cell at the top left of each half.
    expectPixel(2, 2, qk::Color(255, 0, 0, 255));
    // Alpha 128 over white leaves 255 * (1 - 128 / 255) = 127 in green and blue. The translucent
    // half starts at x = 50.
    expectPixel(52, 2, qk::Color(255, 127, 127, 255), 4);
    auto* solid = add<ZRColorSwatch>({0, 60, 100, 40});
    solid->setColor(qk::Color(0, 0, 255, 255));
    expectPixel(90, 90, qk::Color(0, 0, 255, 255));
    auto* round = add<ZRColorSwatch>({110, 0, 80, 40});
    round->setShape(ColorSwatchShape::Circle);
    round->setColor(qk::Color(0, 255, 0, 255));
    // The centre of the 80 x 40 box: 110 + 40 and 0 + 20.
    expectPixel(150, 20, qk::Color(0, 255, 0, 255));
    // Outside the circle: the background.
    expectPixel(112, 2, qk::Color(0, 0, 0, 255));
}

} // namespace
} // namespace zr::test
