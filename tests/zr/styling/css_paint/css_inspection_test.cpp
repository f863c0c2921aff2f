/*
 * Checks the text that the inspection helpers give for colours, priorities, declared values and
 * easings. The table test goes the whole way round: a declaration is parsed into a style sheet,
 * looked up by property and formatted again, so it depends on how the parser splits shorthands as
 * well as on the formatter. The other tests call the formatting functions directly.
 */
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_inspection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace zr::css;

// The text of the last declaration of a property in "x { body }".
std::string formatted(std::string_view body, PropertyID property) {
    StyleSheet sheet;
    CSSParser::parse("x{" + std::string(body) + "}", sheet, nullptr, nullptr, nullptr, false, nullptr);
    // Walks backwards so that the last declaration of the property wins, and copies the text
    // because the formatted object is gone after the return. If nothing matches, the marker below
    // makes the comparison fail readably.
    for (auto it = sheet.declarations().rbegin(); it != sheet.declarations().rend(); ++it)
        if (it->property == property) return std::string(cssFormatValue(sheet, property, it->value).view());
    return "<missing>";
}

TEST(CSSInspection, ColoursAndOrigins) {
    EXPECT_EQ(cssFormatColor(qk::Color(0xAA, 0xBB, 0xCC)).view(), "#aabbcc");
    // 128 / 255 = 0.50196, rounded here to three decimals.
    EXPECT_EQ(cssFormatColor(qk::Color(0xAA, 0xBB, 0xCC, 128)).view(), "rgba(170, 187, 204, 0.502)");
    EXPECT_EQ(cssOriginName(kPriorityTheme), "theme");
    EXPECT_EQ(cssOriginName(kPriorityUser), "user");
    EXPECT_EQ(cssOriginName(7), "?");
}

TEST(CSSInspection, DeclaredValuesTable) {
    struct Case {
        const char* body;
        PropertyID property;
        const char* text;
    };
    // Output is normalised, not echoed: a missing spread is printed as 0px, a known curve gets its
    // keyword back, a shorthand is read through one of its longhands, and blur does not show among
    // the filter functions.
    const Case cases[] = {
        {"box-shadow: inset 2px 3px 4px #000", kBoxShadow, "inset 2px 3px 4px 0px #000000"},
        {"box-shadow: none", kBoxShadow, "none"},
        {"transition-duration: 200ms, 50ms", kTransitionDuration, "200ms, 50ms"},
        {"transition: opacity 1s", kTransitionProperty, "opacity"},
        {"animation-iteration-count: 2.5", kAnimationIterationCount, "2.5"},
        {"animation-iteration-count: infinite", kAnimationIterationCount, "infinite"},
        {"animation-timing-function: steps(3, jump-start)", kAnimationTimingFunction, "steps(3, jump-start)"},
        {"transition-timing-function: cubic-bezier(0.42, 0, 0.58, 1)", kTransitionTimingFunction, "ease-in-out"},
        {"transition-timing-function: cubic-bezier(0.1, 0.2, 0.3, 0.4)", kTransitionTimingFunction,
         "cubic-bezier(0.1, 0.2, 0.3, 0.4)"},
        {"animation-direction: alternate-reverse", kAnimationDirection, "alternate-reverse"},
        {"animation-fill-mode: both", kAnimationFillMode, "both"},
        {"animation-play-state: paused", kAnimationPlayState, "paused"},
        {"color: #aabbcc", kColor, "#aabbcc"},
        {"border-top-style: dashed", kBorderTopStyle, "dashed"},
        {"transform: skew(12deg)", kSkewX, "12deg"},
        {"filter: blur(2px) brightness(0.5)", kFilterFunctions, "brightness(0.5)"},
        {"background-image: linear-gradient(90deg, #ff0000 0%, #0000ff 100%)", kBackgroundGradient,
         "linear-gradient(90deg, #ff0000 0%, #0000ff 100%)"},
        {"font-feature-settings: \"liga\" 0", kFontFeatureSettings, "\"liga\" 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(formatted(c.body, c.property), c.text);
    }
}

TEST(CSSInspection, EasingForms) {
    EXPECT_EQ(cssFormatEasing(0, 2, 0, 1, 0, 0, 0, 0).view(), "linear");
    EXPECT_EQ(cssFormatEasing(0, 5, 0, 1, 0, 0, 0, 0).view(), "ease");
    EXPECT_EQ(cssFormatEasing(2, 0, 0, 1, 0, 0, 0, 0).view(), "step-start");
    EXPECT_EQ(cssFormatEasing(4, 0, 2, 9, 0, 0, 0, 0).view(), "steps(2, jump-end)");
    // The four curve values match the ease curve and so give the keyword, as the keyword form
    // above does.
    EXPECT_EQ(cssFormatEasing(1, 0, 0, 1, 0.25f, 0.1f, 0.25f, 1).view(), "ease");
}

} // namespace
