/*
 * Checks the spectrogram in two layers. The first tests drive a bare ZRSpectrogram through its
 * timing and window arithmetic, writing fields such as newestRow and octaveSpan directly and
 * reading back positions, uniforms or notes. The later ones write levels into the ring, mark the
 * rows as written, render on the GPU and sample pixels of the picture. Both layers rest on the
 * same reset count: configuring leaves it at 3, and the pixel helper sets it to 3 again so that
 * the newest row shows at once.
 */
#include "gpu_render_fixture.h"
#include "widget_fixture.h"
#include "zraudio/widgets/piano_keys.h"
#include "zraudio/widgets/zr_spectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace zr::test {
namespace {

constexpr double kRate = 44100.0;

using SpectrogramDisplay = WidgetFixture;

TEST_F(SpectrogramDisplay, ScrollTimeSetsRowsAndTheVisibleShareOfTheRing) {
    struct Case {
        double scrollSeconds, rowSeconds, windowFraction, visibleSeconds;
    };
    // Below a quarter frame (256 of 1024 samples) per row, rows get longer
    // and the window shows only a share of the ring.
    const Case cases[] = {
        {0.0, 256.0 / kRate, kRate / 1155.0 / 256.0, 2000.0 / 1155.0},
        {1.0 / 120.0, 367.5 / kRate, 1.0, 2000.0 / 120.0},
    };
    // A fresh widget per case keeps the reset count and the ring position of one case out of the
    // next.
    for (const Case& c : cases) {
        ZRSpectrogram s;
        s.setScrollSeconds(c.scrollSeconds);
        s.configureForSampleRate(kRate);
        SCOPED_TRACE(c.scrollSeconds);
        EXPECT_NEAR(s.rowSeconds, c.rowSeconds, 1e-12);
        EXPECT_NEAR(s.processor.rowInterval.load(), c.rowSeconds, 1e-12);
        EXPECT_NEAR(s.windowFraction, c.windowFraction, 1e-12);
        // Rows in the ring times visible share times row length gives the time on screen: 2000 x
        // 0.149 x 5.8 ms is 1.73 s at scroll 0, and 2000 / 120 is 16.7 s in the second case.
        EXPECT_NEAR(ZRSpectrogram::kRingRows * s.windowFraction * s.rowSeconds, c.visibleSeconds, 1e-9);
        EXPECT_EQ(s.resetCount, 3);
    }
    ZRSpectrogram s;
    s.configureForSampleRate(0.0);
    EXPECT_EQ(s.sampleRate, kRate) << "no rate falls back to 44.1 kHz";
}

TEST_F(SpectrogramDisplay, ColormapIndexOutOfRangeChangesNothing) {
    ZRSpectrogram s;
    s.setColormapIndex(5);
    // Both ends are tried, one index too high and one negative; the valid 5 set before must
    // survive both.
    for (int bad : {24, -1}) s.setColormapIndex(bad);
    EXPECT_EQ(s.colormapIndex, 5);
}

// A spectrogram whose rows arrive at the configured rate, one call a frame.
struct PositionRun {
    ZRSpectrogram s;
    double now = 1.0;
    // The scroll time is set before the rate, so the row length comes out as 1/120 s, or 8.33 ms.
    PositionRun() {
        s.setScrollSeconds(1.0 / 120.0);
        s.configureForSampleRate(kRate);
    }
    // Advances the clock by dt, pretends that newest is the last row delivered, and returns the
    // filtered row position. The clock starts at 1.0 and adds up over calls, so one run has to be
    // stepped in order.
    double frame(double dt, int64_t newest) {
        now += dt;
        s.newestRow = newest;
        return s.processPositionFilter(dt, now);
    }
};

TEST_F(SpectrogramDisplay, PositionNeverRunsAheadAndSnapsAfterAPause) {
    PositionRun run;
    EXPECT_NEAR(run.frame(0.02, 100), 100.0, 1e-9) << "a full reset starts at the newest row";
    double row = 100.0;
    for (int i = 0; i < 30; ++i) {
        // A 20 ms frame brings 2.4 rows of 8.33 ms, so the 30 frames move the stream on by 72
        // rows.
        row += 0.02 / run.s.rowSeconds;
        const double shown = run.frame(0.02, int64_t(row));
        // The bound is the whole row number, because the fractional part of a row has not been
        // delivered yet and must not be shown.
        EXPECT_LE(shown, double(int64_t(row)));
        EXPECT_GT(shown, row - 20.0) << "it keeps up with a steady stream";
    }
    // 600 extra rows arrive within a normal 20 ms frame, which is too short a gap to snap, so the
    // position has to stay more than a row behind.
    const double jumped = run.frame(0.02, int64_t(row) + 600);
    EXPECT_LT(jumped, row + 600.0 - 1.0) << "a burst of rows is scrolled through";
    EXPECT_NEAR(run.frame(0.5, 1500), 1500.0, 1e-9) << "after more than 0.25 s it snaps";
}

TEST_F(SpectrogramDisplay, PositionsStayWithinTheRingAsRowsPileUp) {
    PositionRun run;
    run.frame(0.02, 0);
    // Each step lasts 0.5 s and therefore snaps, while the row count climbs to 19500, several
    // times round the ring of 2000.
    for (int64_t newest = 500; newest < 20000; newest += 500) {
        const double shown = run.frame(0.5, newest);
        EXPECT_GE(shown, 0.0);
        EXPECT_LE(shown, double(ZRSpectrogram::kRingRows));
    }
    // The offset taken off the position has to be a whole number of rings; otherwise the same row
    // would be looked up at another place in the ring after the shift.
    EXPECT_EQ(run.s.wrapOffset % ZRSpectrogram::kRingRows, 0);
    EXPECT_GT(run.s.wrapOffset, 0);
}

TEST_F(SpectrogramDisplay, WindowFollowsThePositionOrStepsInWholeWindows) {
    ZRSpectrogram s;
    s.windowFraction = 0.5;
    ZRSpectrogram::Uniforms u;
    // Half the ring is 1000 rows, so a window ending at row 1500 starts at row 500, and 500 / 2000
    // is 0.25.
    s.fillUniforms(u, 1500.0);
    EXPECT_FLOAT_EQ(u.v0, 0.25f);
    EXPECT_FLOAT_EQ(u.winFrac, 0.5f);
    // Without continuous scrolling the start is rounded down to a whole window: row 1500 lies in
    // the second window of 1000 rows, which begins at 1000 / 2000 = 0.5.
    s.continuous = false;
    s.fillUniforms(u, 1500.0);
    EXPECT_FLOAT_EQ(u.v0, 0.5f);
    s.windowFraction = std::nan("");
    s.fillUniforms(u, 1500.0);
    EXPECT_FLOAT_EQ(u.winFrac, 1.0f) << "a broken share shows the whole ring";
    s.tiltPerOctave = 3.0;
    s.octaveSpan = 7.0;
    s.direction = 2;
    s.fillUniforms(u, 0.0);
    // The tilt handed over is the total across the axis, 3 dB per octave times 7 octaves.
    EXPECT_FLOAT_EQ(u.tilt, 21.0f);
    EXPECT_EQ(u.direction, 2.0f);
    EXPECT_EQ(u.encFloor, -180.0f);
    EXPECT_EQ(u.encRange, 192.0f);
}

TEST_F(SpectrogramDisplay, KeyboardNotesRiseFromAHundredHertzAtTheBottomToNyquistAtTheTop) {
    // Rounds to the nearest note number, so the comparison is by note and not by exact frequency.
    const auto noteOf = [](double freq) { return std::optional<int>(int(std::lround(pianokeys::noteOf(freq)))); };
    ZRSpectrogram s;
    s.setRect(0, 0, 40, 120);
    EXPECT_EQ(s.noteAtY(60), std::nullopt) << "no octave span yet";
    s.octaveSpan = std::log2(22050.0 / 100.0);
    EXPECT_EQ(s.noteAtY(120), noteOf(100.0));
    EXPECT_EQ(s.noteAtY(0), noteOf(22050.0));
    // On a log axis the middle pixel is the geometric mean of the ends: 100 Hz times the root of
    // 220.5, about 1485 Hz.
    EXPECT_EQ(s.noteAtY(60), noteOf(100.0 * std::sqrt(220.5)));
}

class SpectrogramPixels : public GpuRenderFixture {
protected:
    void SetUp() override {
        GpuRenderFixture::SetUp();
        // A skipped or failed base set-up ends here, before a widget is added; view then stays
        // null.
        if (IsSkipped() || HasFatalFailure()) return;
        view = addTested<ZRSpectrogram>({0, 0, kWidth, kHeight});
        view->setScrollSeconds(1.0 / 120.0); // the window spans the whole ring
        view->setColormapIndex(19);          // grey scale
    }
    // Every pixel of the ring from levels in dB, then all rows published.
    void fillRing(const std::function<double(int column, int row)>& level) {
        // The pointer runs through the ring four bytes a pixel, row by row. Each level becomes a
        // 16-bit value stored high byte first, and both byte pairs get the same one, so 0x8C00 is
        // written as 8C 00 8C 00.
        uint8_t* p = view->ring.get();
        for (int row = 0; row < view->ringRows; ++row)
            for (int column = 0; column < view->ringWidth; ++column, p += 4) {
                const uint16_t v = SpectrogramProcessor::encodeLevel(float(level(column, row)));
                p[0] = p[2] = uint8_t(v >> 8);
                p[1] = p[3] = uint8_t(v & 0xFF);
            }
        // A ring's worth of new rows, shown from the newest at once.
        view->processor.bitmap.rowsWritten.store(view->processor.bitmap.rowsConsumed.load() + view->ringRows);
        // Requests a full reset, so the position jumps to the newest row instead of scrolling
        // through a ring's worth of rows over many frames.
        view->resetCount = 3;
    }
    // The two limits leave a wide gap between 50 and 200, so a mid-grey pixel counts as neither
    // bright nor dark.
    bool bright(int x, int y) const { return picture.at(x, y)[1] > 200; }
    bool dark(int x, int y) const { return picture.at(x, y)[1] < 50; }
    // Counts pixels of the key colour over the full height, from fromX up to but not including
    // toX, with a tolerance of 4.
    int keyPixels(int fromX, int toX) const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = fromX; x < toX; ++x) n += near(x, y, qk::Color(0xFF746860u), 4) ? 1 : 0;
        return n;
    }

    ZRSpectrogram* view = nullptr;
};

// The order matters: the values index the tables points and opposite in the direction test.
enum Side { kLeft, kRight, kTop, kBottom };

// The bright side of the picture per direction: with the lower half of the
// frequencies loud, and with the older half of the rows loud.
struct DirectionCase {
    int direction;
    Side lowFrequencies, olderRows;
};

TEST_F(SpectrogramPixels, DirectionsPlaceFrequencyAndTime) {
    const DirectionCase cases[] = {
        {0, kBottom, kLeft},
        {1, kBottom, kRight},
        {2, kLeft, kBottom},
        {3, kLeft, kTop},
    };
    // A point well inside each half of the picture, and the opposite side.
    const int points[4][2] = {{40, 60}, {160, 60}, {100, 25}, {100, 95}};
    const Side opposite[4] = {kRight, kLeft, kBottom, kTop};
    for (const DirectionCase& c : cases) {
        view->direction = c.direction;
        for (bool byTime : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "direction " << c.direction << (byTime ? " time" : " frequency"));
            // The loud half is -20 dB and the rest sits at -180 dB, the floor of the encoding. Low
            // row numbers are the older rows, since the last row of the ring is published as the
            // newest.
            fillRing([byTime](int column, int row) { return (byTime ? row < 1000 : column < 1000) ? -20.0 : -180.0; });
            render();
            // Checked after rendering and before the pixels, so a renderer without a usable
            // program fails here with a clear message.
            ASSERT_NE(view->postShader, ZRSpectrogram::kNone) << "a GLSL program on this renderer";
            const Side lit = byTime ? c.olderRows : c.lowFrequencies;
            EXPECT_TRUE(bright(points[lit][0], points[lit][1]));
            EXPECT_TRUE(dark(points[opposite[lit]][0], points[opposite[lit]][1]));
        }
    }
}

TEST_F(SpectrogramPixels, DisplayRangeAndTiltMapLevelsOntoTheScale) {
    fillRing([](int, int) { return -75.0; });
    render();
    // -75 dB is 45 dB above -120 dB, and 45 / 90 of 255 is about 128.
    EXPECT_NEAR(picture.at(100, 60)[1], 128, 4) << "half-way up the default 90 dB from -120 dB";
    view->displayMin = -76.0;
    view->displayRange = 1.0;
    // With a range of 1 dB, -75 dB reaches the top of a scale starting at -76 dB. One octave up,
    // the tilt has already taken that decibel away, so the top edge falls to the bottom of the
    // scale.
    view->tiltPerOctave = -1.0; // a decibel over the range at the bottom, octaves below it at the top
    render();
    EXPECT_TRUE(bright(100, kHeight - 2));
    EXPECT_TRUE(dark(100, 2));
}

TEST_F(SpectrogramPixels, StereoAddsTheRightLevelWithRedAndBlueExchanged) {
    view->setColormapIndex(22); // red to yellow
    render();
    EXPECT_TRUE(near(100, 60, qk::Color(0xFF0000FFu), 4)) << "mono: the scale's lowest colour";
    view->stereo = true;
    render();
    // The right channel's red is turned into blue and added to the left channel's red, which gives
    // magenta.
    EXPECT_TRUE(near(100, 60, qk::Color(0xFFFF00FFu), 4)) << "red plus blue";
}

TEST_F(SpectrogramPixels, KeyboardRunsAlongTheRightEdgeOnALogAxisOnly) {
    // Half the rate is 1600 Hz, and log2(1600 / 100) is 4, so an octave gets 30 pixels and a
    // semitone 2.5.
    view->configureForSampleRate(3200.0); // four octaves over 120 pixels: keys wide enough to draw
    render();
    EXPECT_EQ(keyPixels(0, kWidth), 0);
    view->showKeyboard = true;
    render();
    EXPECT_GT(keyPixels(kWidth - 34, kWidth), 100);
    EXPECT_EQ(keyPixels(0, kWidth - 34), 0);
    view->processor.setLogScale(false);
    render();
    EXPECT_EQ(keyPixels(0, kWidth), 0);
}

TEST_F(SpectrogramPixels, HoveringTheKeyboardLightsTheNoteUnderTheMouse) {
    view->configureForSampleRate(3200.0);
    view->showKeyboard = true;
    // A4 on four octaves above 100 Hz, in the white keys' part away from the
    // black keys at the right edge.
    const int y = int(std::lround(kHeight * (1.0 - std::log2(440.0 / 100.0) / 4.0)));
    const int x = kWidth - 34 + 4;
    render();
    const int before = picture.at(x, y)[1];
    ZRWidget::invokeMouseMove(root, {x, y}, 0, false);
    render();
    EXPECT_EQ(view->noteAtY(y), std::optional<int>(69));
    EXPECT_GT(picture.at(x, y)[1], before + 20) << "the hovered key lights up";
    // 12 pixels up is 0.4 octaves or 4.8 semitones, which lands on note 74.
    EXPECT_NEAR(picture.at(x, y - 12)[1], before, 4) << "D5 above it stays as it was";
}

} // namespace
} // namespace zr::test
