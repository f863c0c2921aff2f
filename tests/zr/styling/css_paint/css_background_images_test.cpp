/*
 * Tests where background images land and which draw commands they turn into. The first test calls
 * the geometry helpers directly; the others paint a ComputedStyle into the fixture's draw list,
 * then read back the recorded command types and payload fields by byte offset. Commands pile up
 * until the list is reset, so a second paint without a reset adds to the counts. Which fragment id
 * a style names decides between the atlas commands and those for own textures.
 */
#include "paint_fixture.h"

#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/runtime/log_sink.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_background_images.h"
#include "zr/styling/css_paint/css_box_painter.h"

namespace {

using csspainttest::at;
using csspainttest::PaintTest;
using vg::CommandType;
using zr::css::ComputedStyle;

uint32_t t(CommandType type) {
    return uint32_t(type);
}

TEST(BackgroundGeometry, SizesPositionsAndTiles) {
    using zr::css::resolveBackgroundSize;
    // Half the box's width with an auto height keeps the ratio.
    auto size = resolveBackgroundSize(zr::css::CSSKeyword(1), 50, -1, true, false, {40, 20}, 200, 80, 1);
    // 50% of 200 is 100, and the image's ratio of 40 to 20 turns that into a height of 50. A
    // length of -1 stands for auto.
    EXPECT_FLOAT_EQ(size.x, 100);
    EXPECT_FLOAT_EQ(size.y, 50);
    // The box is 5 times the image's width and 10 times its height. Cover takes the larger factor,
    // giving 400 by 200; contain below takes the smaller, giving 200 by 100.
    size = resolveBackgroundSize(zr::css::kKwCover, -1, -1, false, false, {40, 20}, 200, 200, 1);
    EXPECT_FLOAT_EQ(size.x, 400);
    size = resolveBackgroundSize(zr::css::kKwContain, -1, -1, false, false, {40, 20}, 200, 200, 1);
    EXPECT_FLOAT_EQ(size.y, 100);
    // The fixed height is scaled first, 10 * 2 = 20, and the width follows from the ratio as 40.
    size = resolveBackgroundSize(zr::css::CSSKeyword(1), -1, 10, false, false, {40, 20}, 200, 200, 2);
    EXPECT_FLOAT_EQ(size.x, 40);
    size = resolveBackgroundSize(zr::css::CSSKeyword(1), -1, -1, false, false, {40, 20}, 200, 200, 3);
    EXPECT_FLOAT_EQ(size.x, 40); // auto is the natural size, unscaled
    // An image with no width has no ratio to work with and must give 0, not a division by zero.
    size = resolveBackgroundSize(zr::css::CSSKeyword(1), -1, -1, false, false, {0, 20}, 200, 200, 1);
    EXPECT_FLOAT_EQ(size.x, 0);
    // A percentage applies to the space left over, (200 - 50) * 100% = 150, while a plain length
    // is only scaled, 7 * 2 = 14.
    EXPECT_FLOAT_EQ(zr::css::resolveBackgroundPositionOffset(100, true, 200, 50, 1), 150);
    EXPECT_FLOAT_EQ(zr::css::resolveBackgroundPositionOffset(7, false, 200, 50, 2), 14);
    float start, visibleStart, visibleEnd;
    // A negative offset starts at the largest phase at or below 0.
    zr::css::resolveAtlasTileSpan(-25, 10, 100, true, 0, 100, start, visibleStart, visibleEnd);
    EXPECT_FLOAT_EQ(start, -5);
    EXPECT_FLOAT_EQ(visibleStart, 0);
    EXPECT_FLOAT_EQ(visibleEnd, 100);
    // Tiles begin at 13, 23, 33 and 43. The visible part starts at 40, so 33 is the last start at
    // or before it and the earlier tiles are skipped.
    zr::css::resolveAtlasTileSpan(13, 10, 100, true, 40, 60, start, visibleStart, visibleEnd);
    EXPECT_FLOAT_EQ(start, 33);
    // Without repetition the visible span shrinks to the one tile, 30 to 40.
    zr::css::resolveAtlasTileSpan(30, 10, 100, false, 0, 100, start, visibleStart, visibleEnd);
    EXPECT_FLOAT_EQ(visibleStart, 30);
    EXPECT_FLOAT_EQ(visibleEnd, 40);
    qk::RectT<float> dst, src;
    ASSERT_TRUE(zr::css::cropStretchToClip({0, 0, 100, 50}, 20, 10, {50, 0, 100, 25}, dst, src));
    // The clip begins halfway across the 100 wide target, so the source begins halfway across its
    // 20 pixels; half the target's height likewise keeps 5 of the 10 rows.
    EXPECT_FLOAT_EQ(src.x, 10);
    EXPECT_FLOAT_EQ(src.h, 5);
    // The target ends at 10 and the clip begins at 50, so nothing overlaps and there is no crop to
    // use.
    EXPECT_FALSE(zr::css::cropStretchToClip({0, 0, 10, 10}, 20, 10, {50, 0, 100, 25}, dst, src));
    EXPECT_EQ(zr::css::resolveBlendFillMode(true, zr::css::kKwRepeat, true, false, true), 1);
    EXPECT_EQ(zr::css::resolveBlendFillMode(true, zr::css::kKwStretch, true, true, true), 3);
    EXPECT_EQ(zr::css::resolveBlendFillMode(true, zr::css::kKwNoRepeat, true, false, false), 2);
    // The same arguments as in the repeat case, apart from the first, now give 0: that flag
    // decides whether there is a fill mode at all.
    EXPECT_EQ(zr::css::resolveBlendFillMode(false, zr::css::kKwRepeat, true, false, true), 0);
}

// Fake image handles: atlas images with low ids, own textures with the
// texture in the high half. Only recorded commands are checked.
class BackgroundImages : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        // Ids 1 and 3 are atlas images, id 2 is a texture of its own. The tiny size of id 1 is
        // what makes tiling exceed its budget.
        fragments.adoptShared(1, 0, zr::atlasImage(4), {2, 2});
        fragments.adoptShared(2, 0, zr::textureImage(9), {40, 20});
        fragments.adoptShared(3, 0, zr::atlasImage(5), {50, 50});
    }
    void TearDown() override {
        fragments.clear();
        PaintTest::TearDown();
    }
    void paint(const ComputedStyle& s, qk::RectT<int> rect) {
        zr::css::paintCSSStyle(&list(), rect, &s, &fragments, 1);
    }
    // Collects the payloads in recording order. Read them before painting again or resetting the
    // list, as the tests here do.
    std::vector<const uint8_t*> all(CommandType type) {
        std::vector<const uint8_t*> out;
        const std::vector<uint32_t> ts = types();
        for (uint32_t i = 0; i < ts.size(); ++i)
            if (ts[i] == t(type)) out.push_back(payload(i));
        return out;
    }
    zr::BitmapFragmentManager fragments;
};

// Counts the warnings logged while it is installed.
struct CountingSink : zr::LogSink {
    CountingSink() : zr::LogSink(zr::LogLevel::Warning) {
        zr::Logger& logger = zr::ZRSystem::getLogger();
        saved = logger.getLevel();
        // The logger's own level is opened up so that it can't hold warnings back; the sink's
        // Warning level still keeps lesser messages out of the count.
        logger.setLevel(zr::LogLevel::Trace);
        logger.addSink(this, false);
    }
    ~CountingSink() override {
        // The sink lives on a test's stack, so it has to leave the logger before it is destroyed.
        // The saved level is put back for later tests.
        zr::ZRSystem::getLogger().removeSink(this);
        zr::ZRSystem::getLogger().setLevel(saved);
    }
    zr::LogLevel saved;
    void log(const zr::LogMsg&) override { ++lines; }
    int lines = 0;
};

TEST_F(BackgroundImages, AtlasTilingKeepsToItsBudgetAndWarnsOnce) {
    CountingSink sink;
    ComputedStyle s;
    s.backgroundImage = 1;
    s.backgroundOrigin = zr::css::kKwBorderBox;
    paint(s, {0, 0, 400, 400});
    // 200 columns, floor(4096 / 200) = 20 rows.
    const auto parts = all(CommandType::AtlasImageStretchPart);
    // Tiles of 2 by 2 would need 200 * 200 = 40000 parts. The budget is spent in whole rows, so 20
    // rows of 200 make 4000 and not 4096.
    ASSERT_EQ(parts.size(), 4000u);
    // Byte 8 holds y, and the 20th row starts at 19 * 2 = 38.
    EXPECT_FLOAT_EQ(at<float>(parts.back(), 8), 38); // the 20th row
    paint(s, {0, 0, 400, 400});
    // The list wasn't reset, so this counts both paints, while the warning was logged only for the
    // first.
    EXPECT_EQ(all(CommandType::AtlasImageStretchPart).size(), 8000u);
    EXPECT_EQ(sink.lines, 1);
}

TEST_F(BackgroundImages, PositionAtTheFarEdgeAndSingleTiles) {
    ComputedStyle s;
    s.backgroundImage = 3;
    s.backgroundRepeat = zr::css::kKwNoRepeat;
    s.backgroundOrigin = zr::css::kKwBorderBox;
    s.backgroundPositionX = 100, s.backgroundPositionXPercent = 1;
    paint(s, {0, 0, 200, 100});
    const auto parts = all(CommandType::AtlasImageStretchPart);
    ASSERT_EQ(parts.size(), 1u);
    // Byte 4 holds x and byte 12 the width: 100% of the free 200 - 50 puts the left edge at 150,
    // flush with the right side of the box.
    EXPECT_FLOAT_EQ(at<float>(parts[0], 4), 150);
    EXPECT_FLOAT_EQ(at<float>(parts[0], 12), 50);
}

TEST_F(BackgroundImages, OwnTexturesAreRoundedByAPatternAtlasImagesAreNot) {
    ComputedStyle s;
    s.backgroundImage = 2;
    s.backgroundRepeat = zr::css::kKwStretch;
    s.backgroundOrigin = zr::css::kKwBorderBox;
    s.borderTopLeftRadius = s.borderTopRightRadius = s.borderBottomRightRadius = s.borderBottomLeftRadius = 8;
    paint(s, {0, 0, 100, 60});
    EXPECT_EQ(count(CommandType::CreateImagePattern), 1u);
    EXPECT_EQ(count(CommandType::FillPathImagePattern), 1u);
    const auto r = all(CommandType::RoundedRectVarying);
    ASSERT_EQ(r.size(), 1u);
    // The rectangle's four floats fill the first 16 bytes, so the first radius follows at byte 16.
    EXPECT_FLOAT_EQ(at<float>(r[0], 16), 8);
    list().reset();
    s.backgroundImage = 3;
    paint(s, {0, 0, 100, 60});
    EXPECT_EQ(count(CommandType::AtlasImageStretch), 1u);
    // The atlas image is not clipped either, so the radii have no effect on it as the main image.
    EXPECT_EQ(count(CommandType::PushClipRoundedRect), 0u);
}

TEST_F(BackgroundImages, ExtraLayersGoBeneathSkippingEmptyAndLoadingEntries) {
    ComputedStyle s;
    // Layers are drawn from the last entry to the first, so the first ends up on top of the
    // others. Image 0 means none and 99 was never registered; both are passed over without ending
    // the walk.
    const zr::css::BackgroundLayer layers[] = {{3, 0}, {0, 0}, {99, 0}, {2, 0}};
    s.backgroundLayers = layers, s.backgroundLayerCount = 4;
    s.backgroundImage = 3;
    s.backgroundRepeat = zr::css::kKwStretch;
    s.backgroundOrigin = zr::css::kKwBorderBox;
    // One rounded corner is enough to bring in the clip, which covers the extra layers and is
    // popped before the main image.
    s.borderTopLeftRadius = 4;
    paint(s, {0, 0, 100, 60});
    // Clip, layer 3 (a texture), layer 0, pop, then the main image.
    const std::vector<uint32_t> expected = {
        t(CommandType::PushClipRoundedRect), t(CommandType::TexImageStretch), t(CommandType::AtlasImageStretch),
        t(CommandType::PopClipRoundedRect), t(CommandType::AtlasImageStretch)};
    std::vector<uint32_t> seen;
    // Path commands are filtered out, so the comparison covers just the order of clips and images.
    for (uint32_t type : types())
        if (type != t(CommandType::FillPath) && type != t(CommandType::BeginPath) &&
            type != t(CommandType::RoundedRectVarying))
            seen.push_back(type);
    EXPECT_EQ(seen, expected);
}

TEST_F(BackgroundImages, TintIsTheExplicitIconColour) {
    ComputedStyle s;
    s.backgroundImage = 3;
    s.backgroundRepeat = zr::css::kKwStretch;
    s.backgroundOrigin = zr::css::kKwBorderBox;
    s.iconColor = qk::Color(10, 20, 30), s.iconColorExplicit = 1;
    paint(s, {0, 0, 50, 50});
    const auto image = all(CommandType::AtlasImageStretch);
    ASSERT_EQ(image.size(), 1u);
    // Byte 0 of this payload holds the tint as a packed colour, so it can be compared with the
    // icon colour as one integer.
    EXPECT_EQ(at<uint32_t>(image[0], 0), qk::Color(10, 20, 30).value);
}

} // namespace
