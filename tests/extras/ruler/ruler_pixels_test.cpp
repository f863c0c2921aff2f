#include "glyph_ink.h"
#include "widget_render_fixture.h"
#include "ruler/zr_ruler.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

constexpr qk::Color kWhite(0xFFFFFFFFu), kBlack(0xFF000000u);

// A 200 x 20 ruler with its ticks at the bottom, drawn in white, its
// labels in the platform's fonts.
class RulerPixels : public WidgetRenderFixture {
protected:
    void SetUp() override {
        fonts.start();
        WidgetRenderFixture::SetUp();
        if (ctx != nullptr) fonts.useAtlasOf(ctx);
        useSheet(":root { font-size: 11px }");
    }
    void TearDown() override {
        WidgetRenderFixture::TearDown();
        fonts.stop();
    }
    ZRRuler* ruler(RulerType type, qk::RangeT<double> values) {
        auto* r = add<ZRRuler>({0, 0, 200, 20});
        r->type = type;
        r->setColors(kWhite, kWhite);
        r->setValuesAndLimits(values, values, false);
        return r;
    }
    // How far up from the bottom edge column x is lit.
    // Lit pixels in a rectangle (labels).
    int inkIn(qk::RectT<int> r) const {
        int lit = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) lit += near(x, y, kBlack, 40) ? 0 : 1;
        return lit;
    }
    int tickLength(int x) const {
        int length = 0;
        for (int y = 18; y >= 0 && !near(x, y, kBlack, 20); --y) ++length;
        return length;
    }
    e2e::ApplicationFonts fonts;
};

TEST_F(RulerPixels, TimeTicksSubdivideEachSecond) {
    // One second is 100 px: a tick every 0.2 s, large at 0 s, medium at 1 s.
    ruler(RulerType::Time, {0, 2});
    render();
    EXPECT_EQ(tickLength(0), 5);
    EXPECT_EQ(tickLength(100), 3);
    for (int x : {20, 40, 60, 80, 120, 180}) EXPECT_EQ(tickLength(x), 2) << x;
    for (int x : {10, 30, 110, 199}) EXPECT_EQ(tickLength(x), 0) << x;
    // One label, "0:00.000", right of the first tick; none further on.
    EXPECT_GT(inkIn({8, 0, 60, 14}), 20);
    EXPECT_EQ(inkIn({90, 0, 110, 14}), 0);
}

TEST_F(RulerPixels, PixelTicksEveryHundredPixels) {
    ruler(RulerType::Pixels, {0, 1000});
    render();
    // 1000 values on 200 px: a tick every 100 values (20 px), large at 0,
    // medium at 500.
    EXPECT_EQ(tickLength(0), 5);
    EXPECT_EQ(tickLength(100), 3);
    EXPECT_EQ(tickLength(40), 2);
    EXPECT_EQ(tickLength(50), 0);
    // Labels every 500 values (100 px): "0" and "500".
    EXPECT_GT(inkIn({2, 0, 20, 14}), 5);
    EXPECT_GT(inkIn({102, 0, 30, 14}), 10);
    EXPECT_EQ(inkIn({40, 0, 50, 14}), 0);
}

TEST_F(RulerPixels, NothingForAnEmptyRangeOrALinearFrequencyScale) {
    ruler(RulerType::Time, {3, 3});
    auto* freq = ruler(RulerType::Frequency, {20, 20000});
    freq->setRect(0, 40, 200, 20);
    auto* midi = ruler(RulerType::MidiNote, {0, 127});
    midi->setRect(0, 80, 200, 20);
    render();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; x += 3) ASSERT_TRUE(near(x, y, kBlack, 0));
}

TEST_F(RulerPixels, LogFrequencyTicksAtDecadesAndOctaves) {
    auto* r = ruler(RulerType::Frequency, {0, 1});
    r->logScale = true;
    // Octave numbers 0..10 over 200 px: 20 px an octave from 8.18 Hz.
    r->setValuesAndLimits({0, 10}, {0, 10}, false);
    render();
    auto at = [&](double hz) { return int(std::round((std::log2(hz / 440.0) + 5.75) * 20.0)); };
    EXPECT_EQ(tickLength(at(10)), 2);
    EXPECT_EQ(tickLength(at(100)), 3);
    EXPECT_EQ(tickLength(at(1600)), 5);
    EXPECT_EQ(tickLength(at(6400)), 5);
    EXPECT_EQ(tickLength(at(3200) + 3), 0);
}

} // namespace
} // namespace zr::test
