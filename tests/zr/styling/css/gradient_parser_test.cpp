/*
 * Checks how gradient text in background-image is compiled into a GradientSpec and its colour
 * stops. The gradient() helper parses the text, follows the index stored in kBackgroundGradient to
 * the spec, and copies the stops the spec refers to. The tests then compare angles, geometry and
 * normalised stop positions, and cover rejected input and the limits on stops and hints.
 */
#include "css_test_util.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::css {
namespace {

using test::rgba;

// The spec points into the sheet, so the two are kept together. Returning or moving the struct is
// fine, since the sheet stays at its heap address.
struct Parsed {
    std::unique_ptr<StyleSheet> sheet;
    const GradientSpec* spec = nullptr;
    std::vector<GradientStop> stops;
};

Parsed gradient(const std::string& text) {
    Parsed p;
    p.sheet = test::parseBlock("background-image:" + text);
    const CSSValue v = test::valueOf(*p.sheet, kBackgroundGradient);
    // A value of another kind means no gradient was stored; spec stays null and stops empty.
    if (v.kind != ValueKind::Integer) return p;
    p.spec = p.sheet->getGradient(uint16_t(v.payload));
    if (p.spec) {
        // Stops of a sheet are addressed by first index and count, both held in the spec.
        auto stops = p.sheet->getGradientStops(p.spec->firstStop, p.spec->stopCount);
        p.stops.assign(stops.begin(), stops.end());
    }
    return p;
}

TEST(Gradients, LinearDirectionsAndStops) {
    struct Stop {
        uint32_t color;
        // Percentages and pixel lengths are both compared as bare numbers, so 20px reads as 20.
        float position;
    };
    // Angles are in degrees, 180 when no direction is given. A first stop without a position gets
    // 0 and a last one 100; those between are spread evenly, so green and yellow between 0 and 90
    // land on 30 and 60. Positions may not decrease: blue 20% after red 40% is raised to 40. A
    // hint becomes an extra stop with the average colour, (127, 0, 127) at 30; a hint at 0%, on
    // top of red, adds nothing.
    struct Case {
        const char* text;
        float angle;
        std::vector<Stop> stops;
    } cases[] = {
        {"linear-gradient(red, blue)", 180, {{rgba(255, 0, 0), 0}, {rgba(0, 0, 255), 100}}},
        {"linear-gradient(to left top, red, blue)", 315, {{rgba(255, 0, 0), 0}, {rgba(0, 0, 255), 100}}},
        {"linear-gradient(to top left, red, blue)", 315, {{rgba(255, 0, 0), 0}, {rgba(0, 0, 255), 100}}},
        {"linear-gradient(to right, red, blue)", 90, {{rgba(255, 0, 0), 0}, {rgba(0, 0, 255), 100}}},
        {"linear-gradient(0.25turn, red, blue)", 90, {{rgba(255, 0, 0), 0}, {rgba(0, 0, 255), 100}}},
        {"linear-gradient(red 0.5, blue)", 180, {{rgba(255, 0, 0), 50}, {rgba(0, 0, 255), 100}}},
        {"linear-gradient(red 20px, blue)", 180, {{rgba(255, 0, 0), 20}, {rgba(0, 0, 255), 100}}},
        {"linear-gradient(red 40%, blue 20%)", 180, {{rgba(255, 0, 0), 40}, {rgba(0, 0, 255), 40}}},
        {"linear-gradient(red, green, yellow, blue 90%)",
         180,
         {{rgba(255, 0, 0), 0}, {rgba(0, 128, 0), 30}, {rgba(255, 255, 0), 60}, {rgba(0, 0, 255), 90}}},
        {"linear-gradient(red, 30%, blue)",
         180,
         {{rgba(255, 0, 0), 0}, {rgba(127, 0, 127), 30}, {rgba(0, 0, 255), 100}}},
        {"linear-gradient(red, 0%, blue)", 180, {{rgba(255, 0, 0), 0}, {rgba(0, 0, 255), 100}}},
    };
    for (const Case& c : cases) {
        Parsed p = gradient(c.text);
        ASSERT_NE(p.spec, nullptr) << c.text;
        EXPECT_EQ(p.spec->kind, kGradientLinear);
        EXPECT_FLOAT_EQ(p.spec->angle, c.angle) << c.text;
        // The sizes must agree first, because the loop indexes both vectors with the same counter.
        ASSERT_EQ(p.stops.size(), c.stops.size()) << c.text;
        for (size_t i = 0; i < p.stops.size(); ++i) {
            EXPECT_EQ(p.stops[i].color, c.stops[i].color) << c.text << " stop " << i;
            EXPECT_FLOAT_EQ(p.stops[i].position, c.stops[i].position) << c.text << " stop " << i;
        }
    }
}

TEST(Gradients, RadialAndConicGeometry) {
    Parsed radial = gradient("radial-gradient(circle closest-side at left 25%, red, blue)");
    ASSERT_NE(radial.spec, nullptr);
    EXPECT_EQ(radial.spec->kind, kGradientRadial);
    EXPECT_EQ(radial.spec->ellipse, 0);
    EXPECT_FLOAT_EQ(radial.spec->extentX, 50);
    EXPECT_FLOAT_EQ(radial.spec->centerX, 0);
    EXPECT_FLOAT_EQ(radial.spec->centerY, 25);

    // The negative x isn't clamped to 0 but leaves the centre at its default 50, while the valid y
    // of 20% is still taken.
    Parsed offCentre = gradient("radial-gradient(at -10% 20%, red, blue)");
    ASSERT_NE(offCentre.spec, nullptr);
    EXPECT_FLOAT_EQ(offCentre.spec->centerX, 50);
    EXPECT_FLOAT_EQ(offCentre.spec->centerY, 20);
    EXPECT_EQ(offCentre.spec->ellipse, 1);
    EXPECT_FLOAT_EQ(offCentre.spec->extentY, 100);

    Parsed conic = gradient("repeating-conic-gradient(from 90deg at 25% 75%, red, blue 90deg)");
    ASSERT_NE(conic.spec, nullptr);
    EXPECT_EQ(conic.spec->kind, kGradientConic);
    EXPECT_EQ(conic.spec->repeating, 1);
    EXPECT_FLOAT_EQ(conic.spec->angle, 90);
    EXPECT_FLOAT_EQ(conic.spec->centerX, 25);
    EXPECT_FLOAT_EQ(conic.spec->centerY, 75);
    ASSERT_EQ(conic.stops.size(), 2u);
    // Conic stop angles are stored as a percentage of the full turn: 90 of 360 degrees is 25.
    EXPECT_NEAR(conic.stops[1].position, 25, 1e-4);
}

TEST(Gradients, DeclarationsAndFailures) {
    Parsed p = gradient("linear-gradient(red, blue)");
    // A gradient also resets the plain image and the extra layers, so that earlier backgrounds
    // don't stay beside it.
    EXPECT_EQ(test::valueOf(*p.sheet, kBackgroundImage), test::kw(kKwNone));
    EXPECT_EQ(test::valueOf(*p.sheet, kBackgroundExtraLayers), CSSValue::integer(kNoIndex));

    // Positions without any colour make no gradient. Nothing is declared then, not even the image
    // reset.
    Parsed noColour = gradient("linear-gradient(10%, 20%)");
    EXPECT_EQ(noColour.spec, nullptr);
    EXPECT_FALSE(test::declares(*noColour.sheet, kBackgroundGradient));
    EXPECT_FALSE(test::declares(*noColour.sheet, kBackgroundImage));

    // Builds 300 alternating colours to go past the limit; the spec keeps 255 stops.
    std::string many = "linear-gradient(";
    for (int i = 0; i < 300; ++i)
        many += (i ? ", " : "") + std::string(i % 2 ? "red" : "blue");
    Parsed capped = gradient(many + ")");
    ASSERT_NE(capped.spec, nullptr);
    EXPECT_EQ(capped.spec->stopCount, 255);

    // Seven colours and six hints: the five gaps up to blue at 90% are 18 wide each, and two hints
    // are accepted, so 7 + 2 gives 9 stops.
    Parsed hints =
        gradient("linear-gradient(red, 10%, blue, 20%, red, 30%, blue, 40%, red, 50%, blue 90%, 95%, red)");
    ASSERT_NE(hints.spec, nullptr);
    // Stops at 0, 18, 36, 54, 72, 90 and 100: hints 10 and 20 fall inside
    // their gaps; 30 and 40 do not, and 50 and 95 are past the fourth hint.
    EXPECT_EQ(hints.stops.size(), 9u);
}

} // namespace
} // namespace zr::css
