#include "glyph_ink.h"
#include "widget_render_fixture.h"
#include "zr/graphics/font/font_manager.h"
#include "zraudio/widgets/zr_led.h"
#include "zraudio/widgets/zr_meter_scale.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_playback_meters.h"
#include "zraudio/widgets/zr_volume_meter.h"

// Meters and the LED drawn by the GL renderer, checked at named points.

namespace zr::test {
namespace {

class MeterPixels : public WidgetRenderFixture {};

constexpr qk::Color kBar(0x20, 0xE0, 0x40), kBack(0x30, 0x30, 0x90), kClip(0xF0, 0x10, 0x10),
    kClipOff(0x50, 0x50, 0x50), kPeak(0xFF, 0xFF, 0xFF);

const char* kMeterSheet = ":root { --zr-hpmeter-default: #20e040; --zr-hpmeter-background: #303090;"
                          " --zr-hpmeter-clipped: #f01010; --zr-hpmeter-clip-off: #505050;"
                          " --zr-hpmeter-peak-marker: #ffffff; --zr-vpmeter-default: #20e040;"
                          " --zr-vpmeter-background: #303090; --zr-vpmeter-clipped: #f01010;"
                          " --zr-vpmeter-clip-off: #505050; --zr-vpmeter-peak-marker: #ffffff }";

// A horizontal bar of 100 usable pixels (108 less the clip indicator's 8):
// -30 dB of -60..0 fills exactly half of it.
TEST_F(MeterPixels, HorizontalBarLengthFollowsTheLevel) {
    useSheet(kMeterSheet);
    auto* m = add<ZRHorizontalPlaybackMeter>({10, 10, 108, 10});
    m->meter().setMeterStyle(HPlaybackMeterStyle::Plain);
    m->setValueDouble(-30.0);
    m->setValueDouble(-45.0); // the bar falls, the peak hold stays at -30 dB
    render();
    EXPECT_TRUE(near(10 + 20, 15, kBar)) << "inside the bar";
    EXPECT_TRUE(near(10 + 30, 15, kBack)) << "past the bar: background";
    EXPECT_TRUE(near(10 + 50, 15, kPeak)) << "peak hold marker at -30 dB";
    EXPECT_TRUE(near(10 + 70, 15, kBack));
    EXPECT_TRUE(near(10 + 105, 15, kClipOff)) << "clip indicator off";
    EXPECT_TRUE(near(10 + 20, 25, qk::Color(0xFF000000u))) << "below the meter";
}

TEST_F(MeterPixels, LevelAtTheMaximumFillsTheBarAndLatchesTheClip) {
    useSheet(kMeterSheet);
    auto* m = add<ZRHorizontalPlaybackMeter>({10, 10, 108, 10});
    m->meter().setMeterStyle(HPlaybackMeterStyle::Plain);
    m->setValueDouble(0.0);
    render();
    EXPECT_TRUE(near(10 + 5, 15, kClip));
    EXPECT_TRUE(near(10 + 95, 15, kClip));
    EXPECT_TRUE(near(10 + 105, 15, kClip)) << "clip indicator lit";
    m->setValueDouble(-60.0);
    render();
    EXPECT_TRUE(near(10 + 105, 15, kClip)) << "the latch holds";
    EXPECT_TRUE(near(10 + 20, 15, kBack));
}

// A vertical meter 104 high with its 4 px clip zone: -15 dB fills the lower
// three quarters of 100 px.
TEST_F(MeterPixels, VerticalBarHeightFollowsTheLevel) {
    useSheet(kMeterSheet);
    auto* m = add<ZRVerticalPlaybackMeter>({20, 10, 16, 104});
    m->meter().setMeterStyle(VPlaybackMeterStyle::Plain);
    m->setValueDouble(-15.0);
    render();
    const int bottom = 10 + 104;
    EXPECT_TRUE(near(28, bottom - 10, kBar));
    EXPECT_TRUE(near(28, bottom - 70, kBar));
    EXPECT_TRUE(near(28, bottom - 80, kBack)) << "above the bar";
    EXPECT_TRUE(near(28, 12, kClipOff)) << "clip zone";
}

// Style 1 over a horizontal bar, then disabled; a vertical one whose RMS
// is at the minimum draws no bar.
TEST_F(MeterPixels, RMSOverlayAndDisabledMeter) {
    useSheet(":root { --zr-hpmeter-rms: #20e040; --zr-hpmeter-rms-overlay: #000000;"
             " --zr-hpmeter-background: #303090; --zr-vpmeter-rms: #20e040; --zr-vpmeter-background: #303090 }");
    auto* h = add<ZRHorizontalPlaybackMeter>({10, 10, 108, 10});
    h->meter().setMeterStyle(HPlaybackMeterStyle::RMS);
    h->meter().setCurrentRMS(-45.0f);
    h->setValueDouble(-30.0);
    auto* v = add<ZRVerticalPlaybackMeter>({150, 10, 16, 104});
    v->meter().setMeterStyle(VPlaybackMeterStyle::RMS);
    v->meter().setCurrentRMS(-60.0f);
    v->setValueDouble(-15.0);
    render();
    EXPECT_TRUE(near(10 + 10, 15, kBar)) << "below the RMS";
    EXPECT_TRUE(near(10 + 35, 15, qk::Color(0xFF000000u))) << "overlay between RMS and level";
    EXPECT_TRUE(near(158, 100, kBack)) << "no vertical bar with the RMS at the minimum";
    h->meter().setEnabled(false);
    h->invalidate();
    render();
    // Bar and background each at half alpha: 0.5 bar + 0.25 background.
    EXPECT_TRUE(near(10 + 10, 15, qk::Color(0x1C, 0x7C, 0x44), 4)) << "half opacity";
}

TEST_F(MeterPixels, GradientColourDependsOnPositionNotLevel) {
    useSheet(":root { --zr-hpmeter-green: #00ff00; --zr-hpmeter-red: #ff0000 }");
    auto* low = add<ZRHorizontalPlaybackMeter>({0, 10, 108, 10});
    auto* high = add<ZRHorizontalPlaybackMeter>({0, 30, 108, 10});
    low->setValueDouble(-30.0);
    high->setValueDouble(-1.0);
    render();
    // At a quarter of the length both bars show the same colour.
    EXPECT_EQ(pixel(25, 15), pixel(25, 35));
    EXPECT_TRUE(near(1, 15, qk::Color(0x00, 0xFF, 0x00), 8));
    EXPECT_TRUE(near(97, 35, qk::Color(0xFF, 0x00, 0x00), 12));
}

struct LedCase {
    const char* name;
    double brightness;
    float gain;
    qk::Color centre;
    int tolerance;
};

TEST_F(MeterPixels, ProceduralLedLens) {
    const LedCase cases[] = {
        {"off", 0.0, 1.0f, qk::Color(0x22, 0x24, 0x2A), 3},
        {"on without glow", 1.0, 0.0f, qk::Color(0xFF, 0xA0, 0x30), 3},
        {"half way without glow", 0.5, 0.0f, ZRLed::lensColor({}, 0.5f), 3},
    };
    for (const LedCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* led = add<ZRLed>({20, 20, 40, 40});
        led->setGlowGain(c.gain);
        led->setBrightness(c.brightness);
        render();
        EXPECT_TRUE(near(40, 40, c.centre, c.tolerance));
        EXPECT_TRUE(near(5, 5, qk::Color(0xFF000000u))) << "outside the halo";
        delete led;
    }
}

TEST_F(MeterPixels, LedGlowAddsLightAroundTheLens) {
    auto* led = add<ZRLed>({20, 20, 40, 40});
    render();
    const uint32_t dark = pixel(40, 40 - 24); // in the halo ring, off
    led->setBrightness(1.0);
    render();
    const uint8_t* ring = picture.at(40, 40 - 24);
    EXPECT_GT(ring[0], (dark & 0xFF) + 60) << "the halo adds the on colour's red";
}

// A volume meter 26 x 108 with its ruler: a bar 6 thick whose 96 px of
// level span run up from 4 px above the bottom, the overload zone above.
TEST_F(MeterPixels, VolumeMeterFillsFromTheBottomAndLightsTheOverload) {
    useSheet(":root { --zr-volume-meter-grad-start: #00ff00; --zr-volume-meter-grad-end: #00ff00;"
             " --zr-volume-meter-background: #303030; --zr-volume-meter-overload: #505050;"
             " --zr-volume-meter-overload-clip: #ff0000 }");
    auto* m = add<ZRVolumeMeter>({10, 0, 26, 108});
    m->setValueDouble(-30.0);
    render();
    EXPECT_TRUE(near(13, 104 - 2, qk::Color(0, 0xFF, 0)));
    EXPECT_TRUE(near(13, 104 - 46, qk::Color(0, 0xFF, 0)));
    EXPECT_TRUE(near(13, 104 - 50, qk::Color(0x30, 0x30, 0x30))) << "above the level";
    EXPECT_TRUE(near(13, 6, qk::Color(0x50, 0x50, 0x50))) << "overload zone off";
    m->setValueDouble(3.0);
    render();
    EXPECT_TRUE(near(13, 6, qk::Color(0xFF, 0, 0))) << "overload lit at the maximum";
    EXPECT_TRUE(near(13, 12, qk::Color(0, 0xFF, 0))) << "the level span is full";
}

TEST_F(MeterPixels, IconInTheTextColour) {
    useSheet("ZRIconButton { color: #ffcc00 }");
    auto* b = add<ZRIconButton>({20, 20, 50, 50});
    b->setIcon(ZRIconButton::Icon::Stop);
    render();
    EXPECT_TRUE(near(45, 45, qk::Color(0xFF, 0xCC, 0x00))) << "the square's middle";
    EXPECT_TRUE(near(24, 24, qk::Color(0xFF000000u))) << "outside the icon box";
    b->setToggleMode(true); // off and not hovered: half alpha over black
    b->invalidate();
    render();
    EXPECT_TRUE(near(45, 45, qk::Color(0x80, 0x66, 0x00), 4));
}

// With the platform's fonts, the glyph baker and the renderer's atlas, as
// the process start-up sets them up.
class MeterTextPixels : public MeterPixels {
protected:
    void SetUp() override {
        fonts.start();
        MeterPixels::SetUp();
        if (ctx != nullptr) fonts.useAtlasOf(ctx);
    }
    void TearDown() override {
        MeterPixels::TearDown();
        fonts.stop();
    }
    // The ink of the picture's pixels brighter than mid-grey in green, in
    // the columns [x0, x1) and rows [y0, y1).
    e2e::InkMask inkIn(int x0, int x1, int y0, int y1) const {
        return e2e::inkWithin(x1 - x0, y1 - y0, [&](int x, int y) { return picture.at(x0 + x, y0 + y)[1] > 0x80; });
    }
    e2e::ApplicationFonts fonts;
};

// The rows of the ruler's numbers, grouped where ink runs on from row to
// row: one group a number, as long as the number's text.
std::vector<int> inkRowRuns(const e2e::InkMask& ink) {
    std::vector<int> runs;
    int run = 0;
    for (int y = 0; y < ink.height; ++y) {
        bool any = false;
        for (int x = 0; x < ink.width && !any; ++x) any = ink.at(x, y);
        if (any) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0) runs.push_back(run);
    return runs;
}

// The numbers of a volume meter's ruler stand apart however short the meter:
// at 40 px a number every 6 dB would overlap the next.
TEST_F(MeterTextPixels, VolumeMeterRulerNumbersStandApart) {
    useSheet(":root { --zr-volume-meter-text: #ffffff; --zr-volume-meter-stroke-major: transparent;"
             " --zr-volume-meter-stroke-minor: transparent; font-size: 10px }");
    for (int height : {40, 108}) {
        SCOPED_TRACE(height);
        auto* m = add<ZRVolumeMeter>({10, 10, 26, height});
        render();
        // Right of the bar (6 thick) and its marks.
        const std::vector<int> runs = inkRowRuns(inkIn(10 + 6 + 1, 10 + 26, 10, 10 + height));
        ASSERT_GE(runs.size(), 2u) << "numbers at both ends at least";
        const int longest = int(runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end()));
        // "60" along the bar is at most about two digits of the 10 px font.
        EXPECT_LE(longest, 16) << "numbers run together";
        delete m;
    }
}

// Labels measured in the widget's font from -60 to 0 dB, each negative one
// with a tick 2 px left of it; the outer labels touch the bounds.
TEST_F(MeterTextPixels, ScaleLabelsAndTicks) {
    useSheet(":root { --zr-meter-scale-tick: #ff0000; --zr-meter-scale-text: #ffffff; font-size: 16px }");
    auto* scale = add<ZRMeterScale>({0, 40, 200, 21});
    render();
    MeterScale& s = scale->scale();
    ASSERT_EQ(s.getLabels().size(), 6u);
    EXPECT_EQ(s.getLabels()[0].view(), "-60");
    EXPECT_EQ(s.getLabels()[5].view(), "0");
    ASSERT_GT(s.getLeftTextMargin(), 2.0f) << "the font measured the labels";
    EXPECT_FLOAT_EQ(s.getEffectiveWidth(), 200 - s.getLeftTextMargin() - s.getRightTextMargin());
    // The -48 dB label centre, and its tick ending 2 px before the label.
    const float cx = s.getLeftTextMargin() + 0.2f * s.getEffectiveWidth();
    const float labelHalf = s.measureTextWidth(s.getLabels()[1]) * 0.5f;
    const int tickX = int(cx - labelHalf - 2 - 2); // the tick's middle
    EXPECT_TRUE(near(tickX, 50, qk::Color(0xFF, 0, 0), 40)) << "tick of -48";
    // Left of the 0 dB label, where a tick would be, nothing is drawn.
    const float zeroLeft = s.getLeftTextMargin() + s.getEffectiveWidth() - s.getRightTextMargin();
    EXPECT_TRUE(near(int(zeroLeft) - 4, 50, qk::Color(0xFF000000u), 40)) << "no tick for 0 dB";
    // The labels are the font's digits: "-60" and "0" in their places
    // against FreeType's own rendering of the default family.
    std::string file = e2e::fontFileOf("Noto Sans");
    if (file.empty()) file = e2e::fontFileOf("DejaVu Sans");
    ASSERT_FALSE(file.empty()) << "neither default family is installed (scripts/setup.sh installs them)";
    const int size = int(std::lround(scale->getFontSpec().getSize()));
    struct Label {
        const char* text;
        int from, to;
    };
    const Label labels[] = {{"-60", 0, int(s.getLeftTextMargin() * 2) + 2},
                            {"0", int(200 - s.getRightTextMargin() * 2) - 2, 200}};
    for (const Label& label : labels) {
        SCOPED_TRACE(label.text);
        const e2e::InkMask expected = e2e::freeTypeLineInk(file, label.text, size, nullptr);
        const e2e::InkMask drawn = inkIn(label.from, label.to, 40, 61);
        ASSERT_GT(expected.count(), 0);
        ASSERT_GT(drawn.count(), 0) << "no label drawn";
        EXPECT_NEAR(drawn.width, expected.width, 2);
        EXPECT_NEAR(drawn.height, expected.height, 2);
        EXPECT_LT(e2e::unmatchedPixels(drawn, expected, 1), expected.count() / 5) << "of " << expected.count();
        EXPECT_LT(e2e::unmatchedPixels(expected, drawn, 1), expected.count() / 5) << "of " << expected.count();
    }
}

} // namespace
} // namespace zr::test
