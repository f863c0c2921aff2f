/*
 * Checks how background gradients are prepared and recorded. The first two tests call the stop
 * helpers directly: sampling a colour at a position, and giving transparent stops the channels of
 * their neighbours. The rest set a gradient on a ComputedStyle, paint it and look at the gradient
 * commands or at rendered pixels. Linear payloads hold the end points first and the stops from
 * byte 24, as pairs of colour and position. Positions are percentages in a style and fractions in
 * such a payload. Colours are packed with alpha in the top byte and red in the lowest.
 */
#include "paint_fixture.h"

#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_box_painter.h"
#include "zr/styling/css_paint/css_gradient_painter.h"

#include <cmath>

namespace {

using csspainttest::at;
using csspainttest::PaintTest;
using vg::CommandType;
using zr::css::ComputedStyle;
using zr::css::GradientStop;

uint32_t t(CommandType type) {
    return uint32_t(type);
}

TEST(GradientStops, SamplingTable) {
    // Two stops share position 50, a hard edge: sampling exactly there gives the later one.
    // Outside 10 to 90 the nearest end colour holds.
    const GradientStop stops[] = {{0xFF000000u, 10}, {0xFF0000FFu, 50}, {0x000000FFu, 50}, {0x00FF0000u, 90}};
    struct Case {
        float position;
        uint32_t color;
    };
    // At 70 both channels move by 127.5, rounded to 128: blue rises to 128 (80 hex) and red falls
    // from 255 to 127 (7F hex).
    const Case cases[] = {
        {0, 0xFF000000u},   {10, 0xFF000000u}, {30, 0xFF000080u}, // 127.5 rounds away from zero, both ways
        {50, 0x000000FFu},  {70, 0x0080007Fu}, {90, 0x00FF0000u}, {120, 0x00FF0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(zr::css::sampleGradientStops(stops, 4, c.position, nullptr).value, c.color);
    }
    // The hint is carried from call to call over rising positions and must not change a result.
    uint8_t hint = 0;
    for (const Case& c : cases)
        EXPECT_EQ(zr::css::sampleGradientStops(stops, 4, c.position, &hint).value, c.color);
    EXPECT_EQ(zr::css::sampleGradientStops(stops, 0, 30, nullptr).value, 0u);
}

TEST(GradientStops, TransparentStopsBorrowTheirNeighboursChannels) {
    GradientStop out[255];
    uint8_t n = 0;
    // Plain interpolation towards transparent black would darken the colour on the way, so the
    // transparent stop takes the red of its neighbour and keeps alpha 0.
    const GradientStop fade[] = {{0xFF0000FFu, 0}, {0x00000000u, 100}};
    ASSERT_TRUE(zr::css::premultiplyGradientStops(fade, 2, out, n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[1].color, 0x000000FFu); // red with alpha 0, not black
    // Between two different colours one transparent stop cannot match both, so it is doubled at
    // position 50: red for the left side, blue for the right. Hence 4 stops from 3.
    const GradientStop middle[] = {{0xFF0000FFu, 0}, {0x00000000u, 50}, {0xFFFF0000u, 100}};
    ASSERT_TRUE(zr::css::premultiplyGradientStops(middle, 3, out, n));
    ASSERT_EQ(n, 4);
    EXPECT_EQ(out[1].color, 0x000000FFu);
    EXPECT_EQ(out[2].color, 0x00FF0000u);
    EXPECT_EQ(out[1].position, 50);
    EXPECT_EQ(out[2].position, 50);
    const GradientStop run[] = {{0x00000000u, 0},  {0xFF00FF00u, 20}, {0x00000000u, 40},
                                {0x00000000u, 60}, {0xFFFF0000u, 80}, {0x00000000u, 100}};
    ASSERT_TRUE(zr::css::premultiplyGradientStops(run, 6, out, n));
    ASSERT_EQ(n, 6);
    EXPECT_EQ(out[0].color, 0x0000FF00u);
    EXPECT_EQ(out[2].color, 0x0000FF00u); // inside a run: the previous colour
    EXPECT_EQ(out[3].color, 0x00FF0000u); // the last of the run: the next
    EXPECT_EQ(out[5].color, 0x00FF0000u);
    // Nothing to do, or too many doublings for 255 stops.
    const GradientStop opaque[] = {{0xFF0000FFu, 0}, {0xFFFF0000u, 100}};
    EXPECT_FALSE(zr::css::premultiplyGradientStops(opaque, 2, out, n));
    // The 127 odd stops are transparent and sit between alternating colours, so each would be
    // doubled: 255 + 127 = 382 does not fit the output array or its 8-bit count.
    GradientStop many[255];
    for (int i = 0; i < 255; ++i)
        many[i] = {i % 2 ? 0x00000000u : (i % 4 ? 0xFF0000FFu : 0xFFFF0000u), float(i)};
    EXPECT_FALSE(zr::css::premultiplyGradientStops(many, 255, out, n));
}

class GradientPainter : public PaintTest {
protected:
    // Takes the border box as the origin, so gradient lengths follow from rect alone. The style
    // only points to the stops, which must live until painting is done.
    void paint(ComputedStyle& s, const GradientStop* stops, uint8_t count, qk::RectT<int> rect = {0, 0, 100, 50}) {
        s.hasBackgroundGradient = 1;
        s.backgroundGradientStops = stops;
        s.backgroundGradientStopCount = count;
        s.backgroundOrigin = zr::css::kKwBorderBox;
        zr::css::paintCSSStyle(&list(), rect, &s, nullptr, 1);
    }
    // nth is counted down only on a matching type, because && skips the decrement otherwise; null
    // means there are too few matches.
    const uint8_t* find(CommandType type, int nth = 0) {
        const std::vector<uint32_t> all = types();
        for (uint32_t i = 0; i < all.size(); ++i)
            if (all[i] == t(type) && nth-- == 0) return payload(i);
        return nullptr;
    }
};

TEST_F(GradientPainter, LinearGradientsGetAtMostEightStops) {
    GradientStop stops[12];
    // The stops run from 10 % to 80 %, so reducing 12 to 8 must still keep both ends, 0.1 and 0.8.
    for (int i = 0; i < 12; ++i)
        stops[i] = {i % 2 ? 0xFFFFFFFFu : 0xFF000000u, 10.0f + 70.0f * float(i) / 11.0f};
    ComputedStyle s;
    s.backgroundGradientAngle = 90;
    paint(s, stops, 12);
    const uint8_t* g = find(CommandType::CreateMultiStopLinearGradient);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(at<uint32_t>(g, 16), 8u);
    EXPECT_FLOAT_EQ(at<float>(g, 28), 0.1f);
    EXPECT_FLOAT_EQ(at<float>(g, 28 + 7 * 8), 0.8f);
    // 90 degrees runs left to right across the full width.
    EXPECT_NEAR(at<float>(g, 0), 0, 1e-4);
    EXPECT_NEAR(at<float>(g, 8), 100, 1e-4);
    EXPECT_NEAR(at<float>(g, 4), 25, 1e-4);
}

TEST_F(GradientPainter, RepeatingLinearGradientsRepeatEveryPeriod) {
    const GradientStop stops[] = {{0xFF0000FFu, 0}, {0xFFFF0000u, 20}};
    ComputedStyle s;
    s.backgroundGradientAngle = 90;
    s.backgroundGradientRepeating = 1;
    paint(s, stops, 2);
    const uint8_t* g = find(CommandType::CreateMultiStopLinearGradient);
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(at<float>(g, 8) - at<float>(g, 0), 20, 1e-3); // a fifth of 100
    EXPECT_EQ(at<uint32_t>(g, 20), 1u);
    EXPECT_FLOAT_EQ(at<float>(g, 36), 1.0f); // 20 / 20
    list().reset();
    // Both stops at 0 give a period of zero length, which cannot be repeated; 1 % of 100, one
    // unit, is used instead.
    const GradientStop flat[] = {{0xFF0000FFu, 0}, {0xFFFF0000u, 0}};
    paint(s, flat, 2);
    g = find(CommandType::CreateMultiStopLinearGradient);
    EXPECT_NEAR(at<float>(g, 8) - at<float>(g, 0), 1, 1e-3); // treated as 1 %
}

TEST_F(GradientPainter, RadialRingsLeaveTheInsideOfTheFirstStopOpen) {
    const GradientStop stops[] = {{0xFF0000FFu, 30}, {0xFF00FF00u, 60}, {0xFFFF0000u, 100}};
    ComputedStyle s;
    s.backgroundGradientKind = zr::css::kGradientRadial;
    s.backgroundGradientEllipse = 0;
    paint(s, stops, 3, {0, 0, 60, 80}); // R = 50
    // The outer pair fills the clip box minus the 60 % ellipse, then one ring.
    const uint8_t* outer = find(CommandType::CreateRadialGradient, 0);
    const uint8_t* ring = find(CommandType::CreateRadialGradient, 1);
    ASSERT_NE(ring, nullptr);
    // The centre is 30, 40, so the farthest corner is at sqrt(900 + 1600) = 50. The stops at 30 %,
    // 60 % and 100 % then fall at 15, 30 and 50.
    EXPECT_NEAR(at<float>(outer, 8), 30, 1e-4);
    EXPECT_NEAR(at<float>(outer, 12), 50, 1e-4);
    EXPECT_NEAR(at<float>(ring, 8), 15, 1e-4);
    EXPECT_NEAR(at<float>(ring, 12), 30, 1e-4);
    EXPECT_EQ(find(CommandType::CreateRadialGradient, 2), nullptr);
    const uint8_t* hole = find(CommandType::Ellipse, 2); // the ring's inner edge
    ASSERT_NE(hole, nullptr);
    EXPECT_NEAR(at<float>(hole, 8), 15, 1e-4); // nothing inside 30 % of the radius
}

TEST_F(GradientPainter, RepeatingRadialStopsAfterTheFarthestCornerOrTheBudget) {
    const GradientStop stops[] = {{0xFF0000FFu, 0}, {0xFFFF0000u, 12}};
    ComputedStyle s;
    s.backgroundGradientKind = zr::css::kGradientRadial;
    s.backgroundGradientEllipse = 0;
    s.backgroundGradientRepeating = 1;
    paint(s, stops, 2, {0, 0, 60, 80}); // period 6, corner at 50
    // 12 % of 50 is 6, and 50 / 6 = 8.3, so the ninth ring is the one that reaches the corner.
    EXPECT_EQ(count(CommandType::CreateRadialGradient), 9u);
    list().reset();
    const GradientStop tiny[] = {{0xFF0000FFu, 0}, {0xFFFF0000u, 0.01f}};
    s.backgroundGradientExtentX = 1;
    paint(s, tiny, 2, {0, 0, 600, 800});
    // So small a period would need far more rings to reach the corner; the budget ends it at 256.
    EXPECT_EQ(count(CommandType::CreateRadialGradient), 256u);
}

TEST_F(GradientPainter, ConicFansUseBetween24And192Segments) {
    const GradientStop stops[] = {{0xFF0000FFu, 0}, {0xFFFF0000u, 100}};
    struct Case {
        int side;
        uint32_t segments;
    };
    for (Case c : {Case{4, 24}, Case{10, 25}, Case{2000, 192}}) {
        SCOPED_TRACE(c.side);
        list().reset();
        ComputedStyle s;
        s.backgroundGradientKind = zr::css::kGradientConic;
        paint(s, stops, 2, {0, 0, c.side, c.side});
        const uint8_t* tri = find(CommandType::IndexedTriList);
        ASSERT_NE(tri, nullptr);
        // A fan of n segments takes its centre plus n + 1 rim points, the last one closing the
        // circle.
        EXPECT_EQ(at<uint32_t>(tri, 0), c.segments + 2);
        EXPECT_EQ(count(CommandType::PushClipRoundedRect), 1u);
    }
}

TEST_F(GradientPainter, StopsShowAtTheirPixels) {
    const GradientStop stops[] = {{0xFF0000FFu, 0}, {0xFF00FF00u, 50}, {0xFFFF0000u, 100}};
    ComputedStyle s;
    s.backgroundGradientAngle = 90;
    paint(s, stops, 3, {0, 0, 100, 20});
    const csspainttest::Picture p = render(100, 20);
    auto near = [](qk::Color a, qk::Color b) {
        return std::abs(a.r() - b.r()) <= 4 && std::abs(a.g() - b.g()) <= 4 && std::abs(a.b() - b.b()) <= 4;
    };
    // Pixels are sampled at their centres: pixel 25 lies at 25.5 %, 51 % of the way from red to
    // green, which gives about 125 and 130.
    EXPECT_TRUE(near(p.color(0, 10), qk::Color(250, 5, 0))) << std::hex << p.color(0, 10).value;
    EXPECT_TRUE(near(p.color(25, 10), qk::Color(126, 129, 0))) << std::hex << p.color(25, 10).value;
    EXPECT_TRUE(near(p.color(50, 10), qk::Color(0, 252, 3))) << std::hex << p.color(50, 10).value;
    EXPECT_TRUE(near(p.color(99, 10), qk::Color(0, 2, 253))) << std::hex << p.color(99, 10).value;
    // Straight up: the first stop at the bottom.
    list().reset();
    s.backgroundGradientAngle = 0;
    paint(s, stops, 3, {0, 0, 100, 20});
    const csspainttest::Picture q = render(100, 20);
    EXPECT_GT(q.color(50, 19).r(), 200);
    EXPECT_GT(q.color(50, 0).b(), 200);
}

TEST_F(GradientPainter, HorizontalFadeToTransparentKeepsItsColour) {
    const GradientStop stops[] = {{0xFF0000FFu, 0}, {0x00000000u, 100}};
    ComputedStyle s;
    s.backgroundGradientAngle = 90;
    paint(s, stops, 2);
    const uint8_t* g = find(CommandType::CreateMultiStopLinearGradient);
    ASSERT_NE(g, nullptr);
    // Byte 32 is the second stop's colour, 24 + 8: red with alpha 0.
    EXPECT_EQ(at<uint32_t>(g, 32), 0x000000FFu);
    const csspainttest::Picture p = render(100, 50);
    const qk::Color middle = p.color(50, 25);
    EXPECT_GT(middle.r(), 250); // half-transparent red, not grey
    EXPECT_NEAR(middle.a(), 128, 4);
}

} // namespace
