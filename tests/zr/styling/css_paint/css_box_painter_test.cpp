/*
 * Checks which drawing commands a styled box produces and in what order: shadows, background,
 * gradient, border and outline. The tests fill a ComputedStyle, paint it through paintCSSStyle
 * into the fixture's list and then either compare the filtered command sequence or read geometry
 * from a payload at fixed byte offsets; the last one probes rendered pixels instead. The list
 * keeps earlier commands until it is reset, which one test uses to cover three paints with a
 * single check.
 */
#include "paint_fixture.h"

#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_box_painter.h"

#include <algorithm>

namespace {

using csspainttest::at;
using csspainttest::PaintTest;
using vg::CommandType;
using zr::css::ComputedStyle;
using zr::css::ShadowSpec;

constexpr qk::Color kRed(255, 0, 0);
constexpr qk::Color kBlue(0, 0, 255);

uint32_t t(CommandType type) {
    return uint32_t(type);
}

void solidBorder(ComputedStyle& s, float width, qk::Color color) {
    s.borderTopWidth = s.borderRightWidth = s.borderBottomWidth = s.borderLeftWidth = width;
    s.borderTopStyle = s.borderRightStyle = s.borderBottomStyle = s.borderLeftStyle = zr::css::kKwSolid;
    s.borderTopColor = s.borderRightColor = s.borderBottomColor = s.borderLeftColor = color;
}

class BoxPainter : public PaintTest {
protected:
    void paint(const ComputedStyle& s, qk::RectT<int> rect = {10, 10, 80, 60}, float scale = 1) {
        zr::css::paintCSSStyle(&list(), rect, &s, nullptr, scale);
    }
    // The drawing commands only, without path building.
    std::vector<uint32_t> draws() {
        // Relies on the numbering of CommandType: everything from FillPath up passes, and FillQuad
        // is let through by name. Gradient creation counts as well, so it appears in the expected
        // lists.
        std::vector<uint32_t> out;
        for (uint32_t type : types())
            if (type >= t(CommandType::FillPath) || type == t(CommandType::FillQuad)) out.push_back(type);
        return out;
    }
    const uint8_t* first(CommandType type) {
        const std::vector<uint32_t> all = types();
        const auto it = std::find(all.begin(), all.end(), t(type));
        return it == all.end() ? nullptr : payload(uint32_t(it - all.begin()));
    }
};

TEST_F(BoxPainter, NothingToPaintRecordsNothing) {
    zr::css::paintCSSStyle(&list(), {0, 0, 10, 10}, nullptr, nullptr, 1);
    ComputedStyle s;
    s.backgroundColor = qk::Color(0x00FF0000u);
    paint(s);
    EXPECT_TRUE(zr::css::paintsNothing(s));
    // A border style without width, an outline without colour.
    s.borderTopStyle = zr::css::kKwSolid;
    s.borderTopColor = kRed;
    s.outlineStyle = zr::css::kKwSolid;
    s.outlineWidth = 3;
    paint(s);
    // The list was not reset in between, so this covers the null style, the transparent background
    // and the incomplete border and outline together.
    EXPECT_TRUE(types().empty());
}

TEST_F(BoxPainter, StepsComeInTheirFixedOrder) {
    ComputedStyle s;
    // ShadowSpec lists x, y, blur, spread, colour and the inset flag. A blur of 0 gives a hard
    // edge, drawn as a filled path instead of a BoxShadow command.
    const ShadowSpec drop[] = {{2, 2, 0, 0, 0xFF000000u, 0}};
    const ShadowSpec boxes[] = {{1, 1, 4, 0, 0x80000000u, 0}, {0, 0, 3, 0, 0x40000000u, 1}};
    const zr::css::GradientStop stops[] = {{0xFF0000FFu, 0}, {0xFFFF0000u, 100}};
    s.dropShadows = drop, s.dropShadowCount = 1;
    s.boxShadows = boxes, s.boxShadowCount = 2;
    s.backgroundColor = kRed;
    s.hasBackgroundGradient = 1;
    s.backgroundGradientStops = stops, s.backgroundGradientStopCount = 2;
    solidBorder(s, 2, kBlue);
    s.outlineStyle = zr::css::kKwSolid, s.outlineWidth = 1, s.outlineColor = kRed;
    paint(s);
    // This is also the stacking order: a later command covers an earlier one, so swapping steps
    // could, for example, hide the inset shadow under the background.
    const std::vector<uint32_t> expected = {
        t(CommandType::FillPath),  // sharp drop shadow
        t(CommandType::BoxShadow), // outer box shadow
        t(CommandType::FillQuad),  // background colour
        t(CommandType::CreateMultiStopLinearGradient), t(CommandType::FillPathGradient),
        t(CommandType::BoxShadow),  // inset shadow
        t(CommandType::StrokePath), // uniform border
        t(CommandType::StrokePath), // outline
    };
    EXPECT_EQ(draws(), expected);
}

TEST_F(BoxPainter, EmptyBoxKeepsBordersOutlineAndBoxShadowsOnly) {
    ComputedStyle s;
    const ShadowSpec drop[] = {{2, 2, 0, 0, 0xFF000000u, 0}};
    const ShadowSpec box[] = {{0, 0, 0, 4, 0xFF000000u, 0}};
    s.dropShadows = drop, s.dropShadowCount = 1;
    s.boxShadows = box, s.boxShadowCount = 1;
    s.backgroundColor = kRed;
    solidBorder(s, 2, kBlue);
    paint(s, {5, 5, 0, 10});
    // The spread shadow, then the border; no background, no drop shadow.
    EXPECT_EQ(draws(), (std::vector<uint32_t>{t(CommandType::FillPath), t(CommandType::StrokePath)}));
    const uint8_t* shadowRect = first(CommandType::RoundedRectVarying);
    ASSERT_NE(shadowRect, nullptr);
    // The spread of 4 grows the box on both sides: x = 5 - 4 = 1 and width = 0 + 2 x 4 = 8, so a
    // shadow remains although the box has no width.
    EXPECT_FLOAT_EQ(at<float>(shadowRect, 0), 1);
    EXPECT_FLOAT_EQ(at<float>(shadowRect, 8), 8);
}

TEST_F(BoxPainter, CornerRadiiAreResolvedAndFitted) {
    float tl = 60, tr = 60, br = 0, bl = 0;
    // The two top radii need 120 of a width of 100, so they shrink by 100 / 120 to 50.
    zr::css::clampCornerRadii(100, 100, tl, tr, br, bl);
    EXPECT_FLOAT_EQ(tl, 50);
    EXPECT_FLOAT_EQ(tr, 50);
    // A percentage is taken of the given side and is not scaled; a length is multiplied by the
    // scale, 5 x 2 = 10.
    EXPECT_FLOAT_EQ(zr::css::resolveCornerRadius(50, true, 100, 2), 50);
    EXPECT_FLOAT_EQ(zr::css::resolveCornerRadius(5, false, 100, 2), 10);

    ComputedStyle s;
    s.backgroundColor = kRed;
    // Taken from the longer side, 50 % would be 100; the box is 200 x 100 so that the two bases
    // give different results.
    s.borderTopLeftRadius = 50, s.borderTopLeftRadiusPercent = 1;
    paint(s, {0, 0, 200, 100});
    const uint8_t* r = first(CommandType::RoundedRectVarying);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(at<float>(r, 16), 50); // half the smaller side
}

TEST_F(BoxPainter, ClipBoxRadiiShrinkByTheBorder) {
    struct Case {
        float outer, inner;
    };
    // The padding box starts 10 in, so the radius is 12 - 10 = 2, and 8 - 10 is held at 0 instead
    // of going negative.
    for (Case c : {Case{12, 2}, Case{8, 0}}) {
        SCOPED_TRACE(c.outer);
        list().reset();
        ComputedStyle s;
        s.backgroundColor = kRed;
        s.backgroundClip = zr::css::kKwPaddingBox;
        s.borderTopWidth = s.borderLeftWidth = 10;
        s.borderTopLeftRadius = c.outer;
        paint(s, {0, 0, 100, 100});
        const uint8_t* r = first(CommandType::RoundedRectVarying);
        ASSERT_NE(r, nullptr);
        EXPECT_FLOAT_EQ(at<float>(r, 0), 10);
        EXPECT_FLOAT_EQ(at<float>(r, 16), c.inner);
    }
}

TEST_F(BoxPainter, ShadowsLaterInTheListAreDrawnBeneath) {
    ComputedStyle s;
    const ShadowSpec box[] = {{1, 0, 6, 0, 0xFF0000FFu, 0}, {0, 0, 0, 0, 0x00000000u, 0}, {5, 7, 8, 2, 0xFF00FF00u, 0}};
    s.boxShadows = box, s.boxShadowCount = 3;
    paint(s, {10, 10, 40, 40}, 2);
    std::vector<const uint8_t*> shadows;
    const std::vector<uint32_t> all = types();
    for (uint32_t i = 0; i < all.size(); ++i)
        if (all[i] == t(CommandType::BoxShadow)) shadows.push_back(payload(i));
    ASSERT_EQ(shadows.size(), 2u); // the transparent one is left out
    // The last entry first: offset 5, 7 and spread 2 at scale 2, sigma = blur.
    EXPECT_FLOAT_EQ(at<float>(shadows[0], 0), 10 + 10 - 4);
    EXPECT_FLOAT_EQ(at<float>(shadows[0], 4), 10 + 14 - 4);
    // The scaled spread widens the shadow on both sides, 40 + 2 x 4 = 48; the rect itself is not
    // scaled.
    EXPECT_FLOAT_EQ(at<float>(shadows[0], 8), 48);
    EXPECT_FLOAT_EQ(at<float>(shadows[0], 20), 8);
    EXPECT_EQ(at<uint32_t>(shadows[0], 24), 0xFF00FF00u);
    EXPECT_EQ(at<uint32_t>(shadows[1], 24), 0xFF0000FFu);
}

TEST_F(BoxPainter, BlurredBackgroundIsFeatheredAboveHalfAPixel) {
    ComputedStyle s;
    s.backgroundColor = kRed;
    s.filterBlur = 4;
    paint(s, {10, 10, 50, 50});
    const uint8_t* r = first(CommandType::Rect);
    ASSERT_NE(r, nullptr);
    // The feathered shape reaches 4 beyond each edge: 10 - 4 = 6 and 50 + 8 = 58.
    EXPECT_FLOAT_EQ(at<float>(r, 0), 6);
    EXPECT_FLOAT_EQ(at<float>(r, 8), 58);
    EXPECT_EQ(count(CommandType::CreateBoxGradient), 1u);
    list().reset();
    // Exactly half a pixel is not above the limit, so the plain quad is used.
    s.filterBlur = 0.5f;
    paint(s, {10, 10, 50, 50});
    EXPECT_EQ(draws(), std::vector<uint32_t>{t(CommandType::FillQuad)});
}

TEST_F(BoxPainter, TransformedBoxesPushStateAndNeverTakeTheQuad) {
    ComputedStyle s;
    s.backgroundColor = kRed;
    s.transformRotate = 30;
    paint(s);
    const std::vector<uint32_t> all = types();
    // The transform must be undone after the box, or it would carry over to whatever is recorded
    // next; hence the pair encloses the whole list.
    EXPECT_EQ(all.front(), t(CommandType::PushState));
    EXPECT_EQ(all.back(), t(CommandType::PopState));
    EXPECT_EQ(count(CommandType::FillQuad), 0u);
    EXPECT_EQ(count(CommandType::TransformRotate), 1u);
    EXPECT_EQ(count(CommandType::FillPath), 1u);
}

TEST_F(BoxPainter, RoundedBackgroundLeavesItsCornersOpen) {
    ComputedStyle s;
    s.backgroundColor = kRed;
    s.borderTopLeftRadius = s.borderTopRightRadius = s.borderBottomRightRadius = s.borderBottomLeftRadius = 20;
    paint(s, {10, 10, 80, 80});
    const csspainttest::Picture p = render(100, 100);
    EXPECT_LT(p.alpha(11, 11), 0.05f);
    EXPECT_LT(p.alpha(88, 88), 0.05f);
    EXPECT_EQ(p.color(50, 50), kRed);
    EXPECT_EQ(p.color(50, 11), kRed);
    // On the 45 degree line the arc passes 20 - 20 / sqrt 2 = 5.9 inside.
    EXPECT_LT(p.alpha(13, 13), 0.1f);
    // Pixel 13 is 3 to 4 inside the box corner and pixel 18 is 8 to 9, one on either side of the
    // arc.
    EXPECT_GT(p.alpha(18, 18), 0.9f);
}

} // namespace
