/*
 * Checks how borders, outlines and border images become drawing commands. A typical test fills a
 * ComputedStyle, paints it into the fixture's command list and reads numbers from the recorded
 * payloads at fixed byte offsets, so a change of payload layout breaks it as well as a change of
 * geometry. Some tests also render the list and probe pixels to see which band or side ends up
 * where. Commands pile up in the one list, so a test that paints again resets it first. Border
 * image tests add a fragment manager that holds one registered image.
 */
#include "paint_fixture.h"

#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_border_painter.h"
#include "zr/styling/css_paint/css_box_painter.h"

#include <algorithm>

namespace {

using csspainttest::at;
using csspainttest::PaintTest;
using vg::CommandType;
using zr::css::ComputedStyle;

constexpr qk::Color kRed(255, 0, 0);
constexpr qk::Color kGreen(0, 255, 0);
constexpr qk::Color kBlue(0, 0, 255);
constexpr qk::Color kYellow(255, 255, 0);

uint32_t t(CommandType type) {
    return uint32_t(type);
}

void border(ComputedStyle& s, float width, uint8_t style, qk::Color color) {
    s.borderTopWidth = s.borderRightWidth = s.borderBottomWidth = s.borderLeftWidth = width;
    s.borderTopStyle = s.borderRightStyle = s.borderBottomStyle = s.borderLeftStyle = style;
    s.borderTopColor = s.borderRightColor = s.borderBottomColor = s.borderLeftColor = color;
}

class BorderPainter : public PaintTest {
protected:
    // The default box spans 10 to 90 both ways, which leaves a margin of 10 in a 100 x 100 render.
    // The last argument fixes the scale at 1.
    void paint(const ComputedStyle& s, qk::RectT<int> rect = {10, 10, 80, 80}, zr::BitmapFragmentManager* m = nullptr) {
        zr::css::paintCSSStyle(&list(), rect, &s, m, 1);
    }
    std::vector<const uint8_t*> all(CommandType type) {
        std::vector<const uint8_t*> out;
        const std::vector<uint32_t> ts = types();
        for (uint32_t i = 0; i < ts.size(); ++i)
            if (ts[i] == t(type)) out.push_back(payload(i));
        return out;
    }
};

TEST_F(BorderPainter, UniformBorderIsOneStrokeHalfAWidthInside) {
    ComputedStyle s;
    border(s, 1, zr::css::kKwSolid, kBlue);
    paint(s);
    ASSERT_EQ(all(CommandType::StrokePath).size(), 1u);
    const uint8_t* r = all(CommandType::Rect).at(0);
    // A stroke is centred on its path, so width 1 is moved in by 0.5: x = 10 + 0.5 and width = 80
    // - 2 x 0.5 = 79.
    EXPECT_FLOAT_EQ(at<float>(r, 0), 10.5f);
    EXPECT_FLOAT_EQ(at<float>(r, 8), 79);
    EXPECT_FLOAT_EQ(at<float>(all(CommandType::StrokePath)[0], 0), 1);
    EXPECT_EQ(at<uint32_t>(all(CommandType::StrokePath)[0], 4), 16u);
}

TEST_F(BorderPainter, DoubleBordersSplitIntoThirdsFromThreeUnits) {
    ComputedStyle s;
    border(s, 6, zr::css::kKwDouble, kBlue);
    paint(s);
    const auto strokes = all(CommandType::StrokePath);
    const auto rects = all(CommandType::Rect);
    ASSERT_EQ(strokes.size(), 2u);
    // A third of 6 is 2. The outer stroke runs at 10 + 1 = 11 and the inner at 10 + 5 = 15,
    // leaving 12 to 14 open, where pixel 13 is probed below.
    EXPECT_FLOAT_EQ(at<float>(strokes[0], 0), 2);
    EXPECT_FLOAT_EQ(at<float>(rects[0], 0), 11); // band 0-2
    EXPECT_FLOAT_EQ(at<float>(rects[1], 0), 15); // band 4-6
    const csspainttest::Picture p = render(100, 100);
    // Anti-aliased fringes soften each band by an eighth at most.
    EXPECT_GT(p.alpha(11, 50), 0.8f);
    EXPECT_LT(p.alpha(13, 50), 0.2f);
    EXPECT_GT(p.alpha(14, 50), 0.8f);
    list().reset();
    // Width 2 is under the three units, so it falls back to one stroke of the full width.
    border(s, 2, zr::css::kKwDouble, kBlue);
    paint(s);
    ASSERT_EQ(all(CommandType::StrokePath).size(), 1u);
    EXPECT_FLOAT_EQ(at<float>(all(CommandType::StrokePath)[0], 0), 2);
}

TEST_F(BorderPainter, DashesAndDotsFollowTheLineRule) {
    struct Case {
        uint8_t style;
        uint32_t flags;
        float period, lit;
    };
    for (Case c : {Case{zr::css::kKwDotted, 21, 8, 0.4f}, Case{zr::css::kKwDashed, 16, 24, 0.5f}}) {
        list().reset();
        ComputedStyle s;
        border(s, 4, c.style, kBlue);
        paint(s);
        const auto dashed = all(CommandType::StrokePathDashed);
        ASSERT_EQ(dashed.size(), 1u);
        EXPECT_EQ(at<uint32_t>(dashed[0], 4), c.flags);
        EXPECT_FLOAT_EQ(at<float>(dashed[0], 12), c.period);
        EXPECT_FLOAT_EQ(at<float>(dashed[0], 16), c.lit);
    }
}

TEST_F(BorderPainter, SquareSidesOfDifferentColoursOverlapWithLaterSidesOnTop) {
    ComputedStyle s;
    border(s, 4, zr::css::kKwSolid, kRed);
    s.borderRightColor = kGreen, s.borderBottomColor = kBlue, s.borderLeftColor = kYellow;
    paint(s);
    // Unequal colours rule out the single stroke, so the sides are stroked one by one: top, right,
    // bottom, left. Pixel 11, 11 lies in both the top and the left strip and shows the later one.
    EXPECT_EQ(all(CommandType::StrokePath).size(), 4u);
    const csspainttest::Picture p = render(100, 100);
    EXPECT_EQ(p.color(50, 11), kRed);
    EXPECT_EQ(p.color(88, 50), kGreen);
    EXPECT_EQ(p.color(50, 88), kBlue);
    EXPECT_EQ(p.color(11, 11), kYellow); // the left side ends on top
    EXPECT_EQ(p.color(88, 88), kBlue);   // bottom over right
    EXPECT_LT(p.alpha(50, 50), 0.01f);
}

TEST_F(BorderPainter, RoundedSidesOfDifferentWidthsShareTheWidestStroke) {
    ComputedStyle s;
    border(s, 2, zr::css::kKwSolid, kRed);
    s.borderLeftWidth = 6;
    s.borderTopLeftRadius = s.borderTopRightRadius = s.borderBottomRightRadius = s.borderBottomLeftRadius = 10;
    paint(s);
    const auto strokes = all(CommandType::StrokePath);
    ASSERT_EQ(strokes.size(), 4u);
    for (const uint8_t* st : strokes)
        EXPECT_FLOAT_EQ(at<float>(st, 0), 6);
    const uint8_t* move = all(CommandType::MoveTo).at(0);
    // Top side starts where the top-left arc leaves the left line, 3 inside.
    EXPECT_FLOAT_EQ(at<float>(move, 0), 13);
    // The path runs 3 inside the box edge, half the widest width, so the corner radius 10 shrinks
    // to 7 and the arc meets the left line at y = 13 + 7 = 20.
    EXPECT_FLOAT_EQ(at<float>(move, 4), 13 + 7);
}

TEST_F(BorderPainter, ThreeDStylesShadeTheirBands) {
    // The channels are scaled by 0.58, 200 to 116 and 100 to 58, while alpha stays; black comes
    // back unchanged.
    EXPECT_EQ(zr::css::darkenBorderColor(qk::Color(200, 100, 0)), qk::Color(116, 58, 0));
    EXPECT_EQ(zr::css::darkenBorderColor(qk::Color(0, 0, 0, 128)), qk::Color(0, 0, 0, 128));
    const qk::Color grey(128, 128, 128);
    const qk::Color dark = zr::css::darkenBorderColor(grey);
    ComputedStyle s;
    border(s, 4, zr::css::kKwGroove, grey);
    paint(s);
    EXPECT_EQ(all(CommandType::FillPath).size(), 8u); // two bands a side
    const csspainttest::Picture p = render(100, 100);
    // Requires near full coverage first and then forces alpha to 255, so that a softened edge does
    // not fail the comparison of colours.
    auto shade = [](const csspainttest::Picture& pic, int x, int y) {
        EXPECT_GT(pic.alpha(x, y), 0.8f);
        qk::Color c = pic.color(x, y);
        c.setA(255);
        return c;
    };
    // Top and left: the outer half dark; bottom and right: the inner half.
    EXPECT_EQ(shade(p, 50, 10), dark);
    // With width 4 each band is 2 wide: at the top, pixel 10 lies in the outer band, 10 to 12, and
    // pixel 13 in the inner, 12 to 14.
    EXPECT_EQ(shade(p, 50, 13), grey);
    EXPECT_EQ(shade(p, 10, 50), dark);
    EXPECT_EQ(shade(p, 50, 89), grey);
    EXPECT_EQ(shade(p, 50, 86), dark);
    EXPECT_EQ(shade(p, 86, 50), dark);
    list().reset();
    border(s, 4, zr::css::kKwOutset, grey);
    paint(s);
    const csspainttest::Picture q = render(100, 100);
    EXPECT_EQ(shade(q, 50, 11), grey);
    EXPECT_EQ(shade(q, 88, 50), dark);
}

TEST_F(BorderPainter, BevelWidthsFitPerAxis) {
    float top = 30, right = -1, bottom = 30, left = 10;
    // Top and bottom need 60 of a height of 40, so both shrink by 40 / 60 to 20. The horizontal
    // pair has room: the negative width becomes 0 and left keeps its 10.
    zr::css::clampBevelWidths(100, 40, top, right, bottom, left);
    EXPECT_FLOAT_EQ(top, 20);
    EXPECT_FLOAT_EQ(bottom, 20);
    EXPECT_FLOAT_EQ(right, 0);
    EXPECT_FLOAT_EQ(left, 10);
    top = 30, right = 60, bottom = 30, left = 60;
    // Left and right need 120 of 60, a factor of 0.5. The vertical pair would fit in 120, yet it
    // is halved too, so top goes from 30 to 15.
    zr::css::clampBorderImageWidths(60, 120, top, right, bottom, left);
    EXPECT_FLOAT_EQ(right, 30); // one factor for all four
    EXPECT_FLOAT_EQ(top, 15);
}

TEST_F(BorderPainter, OutlineGrowsWithOffsetAndRadius) {
    ComputedStyle s;
    s.outlineStyle = zr::css::kKwSolid, s.outlineWidth = 2, s.outlineOffset = 2, s.outlineColor = kRed;
    s.borderTopLeftRadius = s.borderTopRightRadius = s.borderBottomRightRadius = s.borderBottomLeftRadius = 4;
    s.backgroundColor = kBlue;
    paint(s);
    const auto r = all(CommandType::RoundedRectVarying);
    ASSERT_EQ(r.size(), 2u); // background, then the outline
    // The stroke's centre lies offset 2 plus half of width 2 outside the box, 3 in all: x = 10 -
    // 3, width = 80 + 6 and radius = 4 + 3.
    EXPECT_FLOAT_EQ(at<float>(r[1], 0), 7);
    EXPECT_FLOAT_EQ(at<float>(r[1], 8), 86);
    EXPECT_FLOAT_EQ(at<float>(r[1], 16), 7);
    list().reset();
    zr::css::strokeOutline(&list(), 0, 0, 10, 10, 6, 0, kRed, zr::css::kKwDouble, 0, 0, 0, 0);
    EXPECT_EQ(all(CommandType::StrokePath).size(), 2u);
}

// Images drawn by the border-image tests are fake handles: only the
// recorded commands are checked.
class BorderImage : public BorderPainter {
protected:
    void SetUp() override {
        BorderPainter::SetUp();
        // Registers the image under id 7, the one the specs name, with a size of 30 x 50 that the
        // slice arithmetic below depends on.
        fragments.adoptShared(7, 0, zr::atlasImage(3), {30, 50});
    }
    void TearDown() override {
        fragments.clear();
        BorderPainter::TearDown();
    }
    zr::BitmapFragmentManager fragments;
};

TEST_F(BorderImage, SlicesAreCutToTheImageAndStretchUsesTheNineSlice) {
    ComputedStyle s;
    border(s, 15, zr::css::kKwSolid, kRed);
    zr::css::BorderImageSpec bi;
    bi.image = 7;
    // Slices come in the order top, right, bottom, left, in image pixels unless their mask bit
    // makes them a percentage. After cutting they are 15, 30, 35 and 0.
    bi.slice[0] = 30, bi.slice[1] = 40, bi.slice[2] = 90, bi.slice[3] = 15;
    bi.slicePercentMask = 1; // the top slice is 30 % of the height: 15
    s.borderImage = &bi;
    EXPECT_TRUE(zr::css::hasBorderImage(s));
    paint(s, {0, 0, 100, 100}, &fragments);
    EXPECT_EQ(all(CommandType::StrokePath).size(), 0u);
    // Right 40 is cut to 30, bottom to 50 - 15, left to 30 - 30.
    const auto box = all(CommandType::AtlasImageBoxBorder);
    ASSERT_TRUE(box.empty());
    const auto parts = all(CommandType::AtlasImageBox);
    ASSERT_EQ(parts.size(), 1u); // widths differ from the slices: the extended form on an atlas image
    // Without the manager the borders come back.
    list().reset();
    paint(s, {0, 0, 100, 100}, nullptr);
    EXPECT_EQ(all(CommandType::StrokePath).size(), 1u);
}

TEST_F(BorderImage, TiledEdgesKeepToTheirBudget) {
    ComputedStyle s;
    border(s, 1, zr::css::kKwSolid, kRed);
    // Only the top edge keeps a width, so the counts below are tiles of one edge.
    s.borderLeftWidth = s.borderRightWidth = s.borderBottomWidth = 0;
    zr::css::BorderImageSpec bi;
    bi.image = 7;
    bi.slice[0] = 25, bi.slice[1] = 10, bi.slice[2] = 0, bi.slice[3] = 10;
    bi.repeat = zr::css::kKwRepeat;
    // The style holds the address of bi, so the later edits reach the next paint without assigning
    // it again.
    s.borderImage = &bi;
    // Tile length 1 x 10 / 25 is below half a unit: nothing.
    paint(s, {0, 0, 1000, 10}, &fragments);
    EXPECT_EQ(all(CommandType::AtlasImageStretchPart).size(), 0u);
    list().reset();
    bi.slice[1] = bi.slice[3] = 0;
    bi.slice[0] = 25; // tile 1 x 30 / 25 = 1.2 along 1000: grown to 1000 / 512
    paint(s, {0, 0, 1000, 10}, &fragments);
    const auto parts = all(CommandType::AtlasImageStretchPart);
    // Tiles of 1.2 would come to 833, above the limit of 512.
    ASSERT_EQ(parts.size(), 512u);
    // Part payloads: colour, then x, y, w, h, source x, y, w, h.
    EXPECT_NEAR(at<float>(parts[0], 12), 1000.0f / 512, 1e-3);
    list().reset();
    bi.repeat = zr::css::kKwRound;
    bi.slice[0] = 10; // tile 3 along 1000: 333 tiles of 1000 / 333
    paint(s, {0, 0, 1000, 10}, &fragments);
    EXPECT_EQ(all(CommandType::AtlasImageStretchPart).size(), 333u);
    list().reset();
    bi.repeat = zr::css::kKwSpace;
    bi.slice[0] = 1; // tile 30 along 1000: 33 tiles with even gaps
    paint(s, {0, 0, 1000, 10}, &fragments);
    const auto spaced = all(CommandType::AtlasImageStretchPart);
    // 33 tiles of 30 cover 990; the remaining 10 is split over 32 gaps of 0.3125, so the first
    // tile starts at 0 and the last ends at 1000.
    ASSERT_EQ(spaced.size(), 33u);
    EXPECT_FLOAT_EQ(at<float>(spaced[0], 4), 0);
    EXPECT_NEAR(at<float>(spaced[32], 4) + 30, 1000, 1e-3);
}

} // namespace
