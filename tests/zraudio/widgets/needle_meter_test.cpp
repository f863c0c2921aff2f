#include "zraudio/widgets/zr_needle_meter.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// The needle's ballistics frame by frame on the UI clock the test moves.

namespace zr::test {
namespace {

class NeedleBallistics : public WidgetFixture {
protected:
    void frames(ZRNeedleMeter& m, int count, double seconds) {
        for (int i = 0; i < count; ++i) {
            backend.time += seconds;
            m.tickFrame();
        }
    }
};

TEST_F(NeedleBallistics, RiseAndFallOverFrames) {
    ZRNeedleMeter m;
    m.tickFrame(); // the first step snaps
    m.setValueDouble(20.0);
    const struct {
        const char* name;
        double value;
        int frames;
        double needle;
    } steps[] = {
        {"rise 120 ms: 1 - 1/e of the way", 20.0, 12, 20.0 * (1 - std::exp(-1.0))},
        {"rise continues", 20.0, 12, 20.0 * (1 - std::exp(-2.0))},
        {"fall 380 ms from there", 0.0, 38, 20.0 * (1 - std::exp(-2.0)) * std::exp(-1.0)},
        {"outside the range the target stays", 50.0, 0, 20.0 * (1 - std::exp(-2.0)) * std::exp(-1.0)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        m.setValueDouble(s.value);
        frames(m, s.frames, 0.010);
        EXPECT_NEAR(m.meter().getNeedle(), s.needle, 1e-3);
    }
}

TEST_F(NeedleBallistics, FirstStepSnapsAndStallsCountAsAQuarterSecond) {
    ZRNeedleMeter m;
    m.setValueDouble(16.0);
    m.tickFrame();
    EXPECT_EQ(m.meter().getNeedle(), 16.0f);
    m.setValueDouble(0.0);
    backend.time += 5.0; // a stall
    m.tickFrame();
    EXPECT_NEAR(m.meter().getNeedle(), 16.0 * std::exp(-0.25 / 0.38), 1e-3);
    const float before = m.meter().getNeedle();
    m.tickFrame(); // no time passed
    EXPECT_EQ(m.meter().getNeedle(), before);
}

TEST(NeedleGeometry, RangeSweepAndNumbers) {
    NeedleMeter m;
    const float deg = std::numbers::pi_v<float> / 180.0f;
    EXPECT_FLOAT_EQ(m.angleOf(0), -38 * deg);
    EXPECT_FLOAT_EQ(m.angleOf(10), 0);
    EXPECT_FLOAT_EQ(m.angleOf(99), 38 * deg) << "pinned at the sweep's end";
    m.reversed = true;
    EXPECT_FLOAT_EQ(m.angleOf(0), 38 * deg);
    EXPECT_FLOAT_EQ(m.angleOf(20), -38 * deg);
    m.setRange(5, 5);
    EXPECT_EQ(m.rangeMax(), 6.0f);
    m.setBallistics(0, -3);
    EXPECT_EQ(m.riseMs(), 1.0f);
    EXPECT_EQ(m.fallMs(), 1.0f);

    const struct {
        float value;
        const char* text;
    } numbers[] = {{4, "4"}, {2.5f, "2.5"}, {12.25f, "12"}, {-2.5f, "-2.5"}, {-12, "-12"}, {0, "0"}};
    for (const auto& n : numbers)
        EXPECT_EQ(needleTickNumber(n.value).view(), n.text) << n.value;
}

} // namespace
} // namespace zr::test
