/*
 * Feeds levels to the horizontal and vertical meters and checks the numbers they derive: recent
 * peak, peak hold, clip latch, bar length and marker colour. Time comes from a global that the
 * tests advance by hand, so the 600 ms window is exact and no test has to wait. Levels enter
 * through setCurrentLevel, which also updates the history, the hold and the latch. These three end
 * differently: history by age or count, the hold by reset, the latch by resetClipped.
 */
#include "zraudio/widgets/horizontal_playback_meter.h"
#include "zraudio/widgets/vertical_playback_meter.h"

#include <gtest/gtest.h>

#include <cmath>

// The playback meters' levels over blocks on a clock the test moves.

namespace zr {
namespace {

int64_t gNow = 0;
int64_t testClock() { return gNow; }
// The clock counts nanoseconds, so this is one millisecond.
constexpr int64_t kMs = 1000000;

template <class M> M meterOnTestClock() {
    M m;
    m.clock = &testClock;
    // Every meter starts at the same time, so a test does not depend on how far an earlier one
    // moved the shared clock.
    gNow = 1000 * kMs;
    return m;
}

struct Block {
    int64_t advanceMs;
    float level;
    float recentPeak;
    float peakHold;
    bool clipped;
};

// One level per block, as an owner sets it once per UI frame.
TEST(PlaybackMeterLevels, RecentPeakWindowPeakHoldAndClipLatch) {
    // Rows build on each other, as the advances add up: the levels arrive at 0, 100, 550, 650,
    // 1350, 1360, 1370 and 2370 ms. At 1350 the newest earlier entry is 700 ms old, so only -50
    // counts.
    const Block blocks[] = {
        {0, -20.0f, -20.0f, -20.0f, false},
        {100, -30.0f, -20.0f, -20.0f, false},   // within 600 ms: -20 still counts
        {450, -40.0f, -20.0f, -20.0f, false},   // 550 ms after the -20
        {100, -40.0f, -30.0f, -20.0f, false},   // 650 ms: -20 pruned, -30 is 550 ms old
        {700, -50.0f, -50.0f, -20.0f, false},   // a pause: the new level alone
        {10, 0.0f, 0.0f, 0.0f, true},           // at the maximum: latched
        {10, -55.0f, 0.0f, 0.0f, true},         // the latch stays
        {1000, -145.0f, -60.0f, 0.0f, true},    // horizontal recent peak never below -60
    };
    auto m = meterOnTestClock<HorizontalPlaybackMeter>();
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.level);
        gNow += b.advanceMs * kMs;
        m.setCurrentLevel(b.level);
        // The level itself is stored unclamped: the last row reads back -145 although the recent
        // peak stops at -60.
        EXPECT_EQ(m.getCurrentLevel(), b.level);
        EXPECT_EQ(m.getRecentPeak(), b.recentPeak);
        EXPECT_EQ(m.getPeakHold(), b.peakHold);
        EXPECT_EQ(m.isClipped(), b.clipped);
    }
    m.reset();
    EXPECT_EQ(m.getPeakHold(), -145.0f);
    EXPECT_EQ(m.historyCount(), 0);
    EXPECT_TRUE(m.isClipped()) << "reset leaves the clip latch";
    m.resetClipped();
    EXPECT_FALSE(m.isClipped());
}

TEST(PlaybackMeterLevels, VerticalRecentPeakMayBeTheFloor) {
    auto m = meterOnTestClock<VerticalPlaybackMeter>();
    m.setCurrentLevel(-145.0f);
    EXPECT_EQ(m.getRecentPeak(), -145.0f);
    // At the floor the marker's height is 0, whereas the horizontal meter holds its recent peak at
    // -60.
    EXPECT_EQ(m.sampleValueToHeight(m.getRecentPeak()), 0.0f) << "no marker";
}

TEST(PlaybackMeterLevels, NaNChangesNothing) {
    auto m = meterOnTestClock<HorizontalPlaybackMeter>();
    m.setCurrentLevel(-10.0f);
    m.setCurrentLevel(0.5f); // clips (maximum 0)
    const int count = m.historyCount();
    m.setCurrentLevel(std::nanf(""));
    // A stored NaN would fail this comparison, since NaN equals nothing. The count shows that it
    // did not enter the history either.
    EXPECT_EQ(m.getCurrentLevel(), 0.5f);
    EXPECT_EQ(m.historyCount(), count);
    EXPECT_EQ(m.getPeakHold(), 0.5f);
}

// Faster than 256 levels per interval: only the last 256 count.
TEST(PlaybackMeterLevels, HistoryKeepsTheLast256Levels) {
    auto m = meterOnTestClock<VerticalPlaybackMeter>();
    m.setCurrentLevel(-1.0f);
    for (int i = 0; i < 256; ++i)
        m.setCurrentLevel(-50.0f);
    // 257 levels went in while the clock stood still, so the first entry left because of the
    // capacity and not its age. The peak hold is kept apart from the history and still knows -1.
    EXPECT_EQ(m.historyCount(), 256);
    EXPECT_EQ(m.getRecentPeak(), -50.0f) << "the -1 dB entry was dropped";
    EXPECT_EQ(m.getPeakHold(), -1.0f);
}

TEST(PlaybackMeterLevels, UpdateRecentPeakReappendsWithoutTheClipTest) {
    auto m = meterOnTestClock<HorizontalPlaybackMeter>();
    m.setMaxDisplayedLevel(-10.0f);
    m.setCurrentLevel(-20.0f);
    // The level of -20 now lies above the maximum. Passing it through setCurrentLevel again would
    // set the clip latch, which is how the test tells the two paths apart.
    m.setMaxDisplayedLevel(-30.0f);
    gNow += 700 * kMs;
    m.updateRecentPeak();
    EXPECT_EQ(m.getRecentPeak(), -20.0f) << "the level again, now recent";
    EXPECT_FALSE(m.isClipped());
}

struct PositionCase {
    float minimum, maximum, level;
    float width; // horizontal bar of 108 (100 after the clip reserve)
};

TEST(PlaybackMeterLevels, LevelToBarLength) {
    // The length is the level's share of the range times 100, cut to whole pixels: -0.1 gives
    // 99.83 and so 99, and -25 in -40..-20 gives 15 / 20, so 75. Levels outside are clamped, and
    // an empty or reversed range gives 0 instead of dividing by it.
    const PositionCase cases[] = {
        {-60, 0, -60, 0},   {-60, 0, -30, 50},  {-60, 0, -0.1f, 99}, {-60, 0, 6, 100},
        {-60, 0, -90, 0},   {0, 0, -10, 0},     {10, -10, 0, 0},     {-40, -20, -25, 75},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.level);
        HorizontalPlaybackMeter m;
        m.setBounds(0, 0, 108, 6);
        m.setMinDisplayedLevel(c.minimum);
        m.setMaxDisplayedLevel(c.maximum);
        EXPECT_EQ(m.sampleValueToWidth(c.level), c.width);
    }
    HorizontalPlaybackMeter noReserve;
    noReserve.setShowOverload(false);
    noReserve.setBounds(0, 0, 108, 6);
    EXPECT_EQ(noReserve.sampleValueToWidth(-30), 54.0f);
}

TEST(PlaybackMeterLevels, ReplacedMappingAndMarkerColourZones) {
    HorizontalPlaybackMeter m;
    m.setBounds(0, 0, 108, 6);
    m.sampleToPosition = [](float) { return 0.25f; };
    // A replaced mapping supplies only the fraction. It is still scaled by the 100 pixels left
    // after the reserve.
    EXPECT_EQ(m.sampleValueToWidth(-1), 25.0f);

    struct Zone {
        int style;
        float peak;
        int slot;
    };
    // Each slot gets its own colour below, so the colour returned identifies the slot. In style 2
    // the slot depends on the peak, and -12 itself already belongs to the upper zone while -12.1
    // does not.
    const Zone zones[] = {{0, -30, 2}, {1, -30, 3}, {2, -55, 5}, {2, -48, 6}, {2, -12.1f, 6},
                          {2, -12, 7}, {2, 3, 7},   {7, -30, 9}};
    for (const Zone& z : zones) {
        SCOPED_TRACE(testing::Message() << "style " << z.style << " peak " << z.peak);
        auto v = meterOnTestClock<VerticalPlaybackMeter>();
        for (size_t i = 0; i < v.colors.size(); ++i)
            v.colors[i] = qk::Color(uint32_t(0xFF000000u + i));
        v.setMeterStyle(VPlaybackMeterStyle(z.style));
        v.setCurrentLevel(z.peak);
        EXPECT_EQ(v.getRecentPeakMarkerColor(), v.colors[size_t(z.slot)]);
    }
}

} // namespace
} // namespace zr
