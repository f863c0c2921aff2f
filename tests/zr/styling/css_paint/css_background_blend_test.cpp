/*
 * Tests background blending from a single pixel up to a cached composite: the blend formulas,
 * gradient stops blended ahead of time with the background colour, and image layers merged into
 * one bitmap. The fixture registers fragments whose pixels a callback makes up from a table, so a
 * test picks size and colour, can refuse a read, and counts the attempts. Finished composites are
 * fragments pinned by the draw list they were built for, until that list is reset. Failed builds
 * are remembered per fragment manager until forgetBlendFailures is called for it.
 */
#include "paint_fixture.h"

#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_background_blend.h"
#include "zr/styling/css_paint/css_box_painter.h"

#include <cstring>
#include <map>

namespace {

using csspainttest::PaintTest;
using zr::css::BackgroundBlend;
using zr::css::blendPixel;
using zr::css::ComputedStyle;

TEST(BlendModes, PixelTable) {
    const qk::Color grey(128, 128, 128), red(255, 0, 0);
    struct Case {
        BackgroundBlend mode;
        qk::Color backdrop, source, expected;
    };
    // Multiply gives 128 * 255 / 255 = 128 in red and 0 elsewhere; Difference gives |128 - 255| =
    // 127 in red and 128 elsewhere. The 74 in the luminosity row comes from clipping: red has
    // lightness 0.3, and raising it to the grey's 0.502 adds 0.202, giving (1.202, 0.202, 0.202).
    // Pulling the first channel back to 1 around 0.502 moves the others to about 0.289, which is
    // 74 of 255. A grey backdrop has no hue to saturate, so Saturation leaves it alone.
    const Case cases[] = {
        {BackgroundBlend::Multiply, grey, red, qk::Color(128, 0, 0)},
        {BackgroundBlend::Screen, grey, red, qk::Color(255, 128, 128)},
        {BackgroundBlend::Darken, grey, red, qk::Color(128, 0, 0)},
        {BackgroundBlend::Lighten, grey, red, qk::Color(255, 128, 128)},
        {BackgroundBlend::Difference, grey, red, qk::Color(127, 128, 128)},
        {BackgroundBlend::Exclusion, grey, red, qk::Color(127, 128, 128)},
        // A half-transparent source over nothing keeps its colour and alpha.
        {BackgroundBlend::Normal, qk::Color(0u), qk::Color(10, 200, 30, 128), qk::Color(10, 200, 30, 128)},
        {BackgroundBlend::Multiply, qk::Color(0u), qk::Color(10, 200, 30, 128), qk::Color(10, 200, 30, 128)},
        // Luminosity of a grey source on red keeps red's hue at the grey's lightness.
        {BackgroundBlend::Luminosity, red, grey, qk::Color(255, 74, 74)},
        {BackgroundBlend::Color, grey, red, qk::Color(255, 74, 74)},
        {BackgroundBlend::Saturation, grey, red, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        EXPECT_EQ(blendPixel(c.mode, c.backdrop, c.source, false), c.expected);
    }
    // With the last argument true the source comes back unblended; the same colours give (128, 0,
    // 0) in the table above.
    EXPECT_EQ(blendPixel(BackgroundBlend::Multiply, grey, red, true), red); // the shortcut
    // With both alphas 0 the combined alpha is 0 as well, so there is nothing to divide the colour
    // by, and the result must be plain 0.
    EXPECT_EQ(blendPixel(BackgroundBlend::Multiply, qk::Color(0u), qk::Color(0u), false).value, 0u);
    // The first argument is the backdrop. A black backdrop stays black under ColorDodge even
    // though the source is 0.5, and ColorBurn with a source of 0 gives 0 without dividing by it.
    EXPECT_FLOAT_EQ(zr::css::blendChannel(BackgroundBlend::ColorDodge, 0, 0.5f), 0);
    EXPECT_FLOAT_EQ(zr::css::blendChannel(BackgroundBlend::ColorBurn, 0.5f, 0), 0);
    // A backdrop of at most 0.25 takes the cubic branch: ((16 * 0.16 - 12) * 0.16 + 4) * 0.16 =
    // 0.398336, and a source of 1 applies that in full.
    EXPECT_NEAR(zr::css::blendChannel(BackgroundBlend::SoftLight, 0.16f, 1), 0.398336f, 1e-5);
    EXPECT_TRUE(zr::css::isNonSeparableBlend(BackgroundBlend::Hue));
    EXPECT_FALSE(zr::css::isNonSeparableBlend(BackgroundBlend::Exclusion));
}

TEST(BlendModes, BoundedCommonMultiple) {
    // A result of 0 means that no common multiple fits. 500 and 7 would need 3500, and 600 fails
    // even when paired with itself, but the limit is inclusive, so 512 passes. A zero input also
    // gives 0.
    EXPECT_EQ(zr::css::boundedCommonMultiple(6, 4, 512), 12);
    EXPECT_EQ(zr::css::boundedCommonMultiple(500, 7, 512), 0);
    EXPECT_EQ(zr::css::boundedCommonMultiple(0, 4, 512), 0);
    EXPECT_EQ(zr::css::boundedCommonMultiple(600, 600, 512), 0);
    EXPECT_EQ(zr::css::boundedCommonMultiple(512, 512, 512), 512);
}

TEST(BlendModes, GradientStopsArePreblendedAgainstTheBackground) {
    zr::css::GradientStop stops[20];
    for (int i = 0; i < 20; ++i)
        stops[i] = {i % 2 ? 0xFFFFFFFFu : 0xFF0000FFu, float(i) * 5};
    ComputedStyle s;
    s.backgroundColor = qk::Color(128, 128, 128);
    s.backgroundBlendMode = 1; // multiply
    s.hasBackgroundGradient = 1;
    s.backgroundGradientStops = stops, s.backgroundGradientStopCount = 20;
    s.backgroundGradientKind = zr::css::kGradientRadial;
    uint8_t count = 0;
    const zr::css::GradientStop* out = zr::css::getOrBuildBlendedGradientStops(&s, count);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(count, 20);
    // Colours are packed with red in the lowest byte, so 0xFF0000FF is opaque red and multiplies
    // with the grey to (128, 0, 0). White leaves the grey as it was.
    EXPECT_EQ(qk::Color(out[0].color), qk::Color(128, 0, 0));
    EXPECT_EQ(qk::Color(out[1].color), qk::Color(128, 128, 128));
    s.backgroundGradientKind = zr::css::kGradientLinear;
    out = zr::css::getOrBuildBlendedGradientStops(&s, count);
    // Twenty stops make 19 segments, and 19 * 6 + 1 = 115. The stops lie 5 apart, so the sample at
    // index 3 sits at 3 / 6 * 5 = 2.5. The radial gradient above kept its 20 stops.
    EXPECT_EQ(count, 115); // 6 samples a segment
    EXPECT_FLOAT_EQ(out[3].position, 2.5f);
    // Blend modes are packed four bits to a layer with the main one lowest, so 0x10 leaves the
    // main layer at normal. Null then means that there are no blended stops to use.
    s.backgroundBlendMode = 0x10; // only an extra layer blends
    EXPECT_EQ(zr::css::getOrBuildBlendedGradientStops(&s, count), nullptr);
}

// Own-texture fragments whose pixels come from the callback: one colour
// per image, optionally unreadable.
class BlendCache : public PaintTest {
protected:
    struct Source {
        qk::Vec2T<int> size;
        uint32_t color;
        bool readable = true;
    };
    void SetUp() override {
        PaintTest::SetUp();
        fragments.setPixelCallback(
            [](void* user, zr::ZRID id, zr::BitmapData& out) {
                auto* self = static_cast<BlendCache*>(user);
                // Counted before the readable check, so refused reads show up too; the test of
                // remembered failures depends on that.
                ++self->reads;
                const Source& src = self->sources.at(id);
                if (!src.readable) return false;
                out = zr::BitmapData(src.size);
                for (int i = 0; i < src.size.x * src.size.y; ++i)
                    std::memcpy(out.pixels + 4 * i, &src.color, 4);
                return true;
            },
            this);
    }
    void TearDown() override {
        fragments.clear();
        PaintTest::TearDown();
    }
    void add(zr::ZRID id, qk::Vec2T<int> size, uint32_t color, bool readable = true) {
        sources[id] = {size, color, readable};
        // Only a handle and a size are registered here; the pixels come from the callback when a
        // composite asks for them.
        fragments.adoptShared(id, 0, zr::textureImage(uint16_t(id)), size);
    }
    zr::BitmapFragmentManager fragments;
    std::map<zr::ZRID, Source> sources;
    int reads = 0;
};

TEST_F(BlendCache, CompositeSizeFollowsTheRepeatingLayers) {
    add(1, {6, 3}, 0xFF0000FFu);
    add(2, {4, 2}, 0x80FF0000u);
    const zr::css::BackgroundLayer layers[] = {{2, 0}};
    ComputedStyle s;
    s.backgroundImage = 1;
    s.backgroundLayers = layers, s.backgroundLayerCount = 1;
    s.backgroundBlendMode = 0x11;
    s.backgroundRepeat = zr::css::kKwRepeatX;
    std::vector<uint32_t> pixels;
    qk::Vec2T<int> size;
    ASSERT_TRUE(zr::css::compositeBackgroundStack(&s, fragments, pixels, size));
    // Both layers repeat along x, so the width is the common multiple of 6 and 4. Nothing repeats
    // along y, so the height is that of the taller image.
    EXPECT_EQ(size.x, 12);
    EXPECT_EQ(size.y, 3);
    // The extra layer lies beneath and stops after its own two rows; the
    // opaque red main image covers everything in multiply over it.
    EXPECT_EQ(pixels[0], 0xFF00007Fu);
    // Row 2 has nothing beneath it, so the red stays whole. In row 0 the blue beneath has alpha
    // 128 / 255 = 0.502: multiplying red with blue gives no red, so only the uncovered 0.498 of it
    // remains, which is 0x7F.
    EXPECT_EQ(pixels[2 * 12], 0xFF0000FFu);
    add(3, {500, 2}, 0xFF00FF00u);
    add(4, {7, 2}, 0xFF00FF00u);
    const zr::css::BackgroundLayer wide[] = {{4, 0}};
    s.backgroundImage = 3;
    s.backgroundLayers = wide;
    ASSERT_TRUE(zr::css::compositeBackgroundStack(&s, fragments, pixels, size));
    EXPECT_EQ(size.x, 500); // past 512 as a common multiple: scaled instead
}

TEST_F(BlendCache, CompositesAreCachedPinnedAndFailuresRemembered) {
    add(1, {4, 4}, 0xFF0000FFu);
    add(2, {4, 4}, 0xFF00FF00u, false);
    ComputedStyle s;
    s.backgroundImage = 1;
    s.backgroundBlendMode = 1;
    s.backgroundColor = qk::Color(128, 128, 128);
    const zr::BitmapFragment* made = zr::css::getOrBuildBlendedBackground(&s, fragments, &list());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(list().compositePins, 0);
    // Getting the same pointer back shows that the second call found the cached composite.
    EXPECT_EQ(zr::css::getOrBuildBlendedBackground(&s, fragments, &list()), made);
    // Painting draws the composite in place of the image and the colour.
    zr::css::paintCSSStyle(&list(), {0, 0, 40, 40}, &s, &fragments, 1);
    EXPECT_EQ(count(vg::CommandType::FillQuad), 0u);
    EXPECT_EQ(count(vg::CommandType::CreateImagePattern), 1u);
    list().reset();
    EXPECT_EQ(list().compositePins, 0);

    s.backgroundImage = 2;
    EXPECT_EQ(zr::css::getOrBuildBlendedBackground(&s, fragments, &list()), nullptr);
    // The refused read was counted, so an unchanged count after the next call shows that the
    // failure was remembered and no pixels were asked for again.
    const int triedOnce = reads;
    EXPECT_EQ(zr::css::getOrBuildBlendedBackground(&s, fragments, &list()), nullptr);
    EXPECT_EQ(reads, triedOnce);
    zr::css::forgetBlendFailures(&fragments);
    EXPECT_EQ(zr::css::getOrBuildBlendedBackground(&s, fragments, &list()), nullptr);
    EXPECT_GT(reads, triedOnce);
}

TEST_F(BlendCache, SixteenSlotsPerFrame) {
    // Starting with no remembered failures means that a null below stands for the slots running
    // out and not for an older failure.
    zr::css::forgetBlendFailures(&fragments);
    add(1, {2, 2}, 0xFF0000FFu);
    int made = 0;
    for (int i = 0; i < 17; ++i) {
        ComputedStyle s;
        s.backgroundImage = 1;
        s.backgroundBlendMode = 1;
        // Each pass uses another background colour, so each style needs a composite of its own: 17
        // requests for 16 slots.
        s.backgroundColor = qk::Color(uint8_t(i), 0, 0);
        if (zr::css::getOrBuildBlendedBackground(&s, fragments, &list())) ++made;
    }
    EXPECT_EQ(made, 16);
    // The reset drops the list's pins, and the call after it clears remembered failures, so
    // neither carries over from this test.
    list().reset();
    zr::css::forgetBlendFailures(&fragments);
}

} // namespace
