/*
 * Checks the two-stage smoothing of knob values. beginBlock moves the host's record toward its
 * target and lays a straight line from the record's old value to its new one; fillRamps then runs
 * a one-pole low-pass along that line for each working sample. It has to run after beginBlock,
 * which sets the line's start and slope and lists the parameters that are ramping. A parameter
 * that has settled leaves the list and is read from current instead of its buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/pot_smoother.h"
#include "zra/core/process_context.h"

namespace {

constexpr double kWorkRate = 48000.0;

// One smoothed parameter (index 2, 20 ms) among four, with host records as
// the plug-in instance fills them.
class PotSmootherTest : public ::testing::Test {
protected:
    void SetUp() override {
        smoother.add(2, 20.0);
        smoother.setRate(kWorkRate);
        smoother.reserve(4096);
        ctx.smoothing = records.data();
        ctx.numParams = static_cast<uint32_t>(records.size());
        for (auto& r : records) {
            r.current = r.target = 0.25f;
            // The host smooths over 20 ms, which at 48 kHz is a rate of 1/960 per sample.
            r.rate = static_cast<float>(1.0 / (20 * 0.001 * kWorkRate));
            r.epsilon = 1e-6f;
        }
    }

    // factor is the number of working samples per host frame; frames * factor must fit into the
    // 4096 samples reserved above.
    void block(uint32_t frames, uint32_t factor = 1) {
        smoother.beginBlock(ctx, frames);
        smoother.fillRamps(frames, factor);
    }

    kvsmooth::PotSmoother<4> smoother;
    std::vector<zra::ParamSmoothing> records = std::vector<zra::ParamSmoothing>(4);
    zra::ProcessContext ctx;
};

TEST_F(PotSmootherTest, RegistrationSetsAThirdOfTheSmoothingTimeAsTimeConstant) {
    EXPECT_EQ(smoother.count, 1);
    EXPECT_EQ(smoother.ids[0], 2);
    EXPECT_NEAR(smoother.tau[2], 0.02 / 3.0, 1e-15);
    // 6.667 ms at 48 kHz is 320 samples, so the coefficient is 1 - exp(-1/320), about 0.00312.
    EXPECT_NEAR(smoother.coef[2], 1.0 - std::exp(-1.0 / (kWorkRate * 0.02 / 3.0)), 1e-15);
}

TEST_F(PotSmootherTest, FirstBlockStartsAtTheLineInsteadOfGlidingInFromZero) {
    block(64);
    EXPECT_EQ(smoother.current[2], 0.25);
    EXPECT_FALSE(smoother.ramping[2]);
    EXPECT_EQ(smoother.rampCount, 0);
    EXPECT_EQ(smoother.read(2, 10), 0.25);
}

TEST_F(PotSmootherTest, BlockRampFollowsTheHostRecordAndLowPassesEachSample) {
    block(64);
    records[2].target = 0.75f;
    block(64);
    ASSERT_TRUE(smoother.ramping[2]);
    ASSERT_EQ(smoother.rampCount, 1);
    // The record moved by exp(-frames * rate) toward the target.
    float f = static_cast<float>(std::exp(-64.0 * records[2].rate));
    // With 64 frames f is exp(-64/960) = 0.9355, so the record moves from 0.25 to about 0.2822 and
    // the line climbs about 0.0005 per sample.
    float h = 0.75f - (0.75f - 0.25f) * f;
    EXPECT_FLOAT_EQ(records[2].current, h);
    EXPECT_EQ(records[2].cachedFrames, 64u);
    // Replay the line and the one-pole low-pass sample by sample.
    double step = static_cast<float>((h - 0.25f) / 64.0f);
    double line = 0.25, value = 0.25, c = smoother.coef[2];
    for (int m = 0; m < 64; ++m) {
        // The low-pass reads the line before the line advances, so the first buffered sample is
        // still 0.25. Swapping these two steps would shift the ramp by one sample.
        value += c * (line - value);
        line += step;
        EXPECT_NEAR(smoother.buffers[2][m], value, 1e-12) << m;
    }
    EXPECT_NEAR(smoother.current[2], value, 1e-12);
    EXPECT_GT(smoother.buffers[2][63], smoother.buffers[2][0]);
}

TEST_F(PotSmootherTest, LineAdvancesOncePerHostSampleWhenOversampled) {
    block(16);
    records[2].target = 1.0f;
    records[2].rate = 0.0f;  // no host smoothing: the whole move in one block
    smoother.beginBlock(ctx, 16);
    EXPECT_EQ(records[2].current, 1.0f);
    double step = smoother.rampStep[2];
    EXPECT_NEAR(step, 0.75 / 16.0, 1e-7);
    double line = smoother.rampValue[2];
    smoother.fillRamps(16, 4);
    double value = 0.25, c = smoother.coef[2];
    for (int m = 1; m <= 64; ++m) {
        value += c * (line - value);
        EXPECT_NEAR(smoother.buffers[2][m - 1], value, 1e-12);
        // The line holds still for four working samples and then takes one step of 0.75 / 16, so
        // it arrives at 1.0 after 16 host frames and not after 4. The low-pass runs on all 64
        // samples.
        if (m % 4 == 0) line += step;
    }
}

TEST_F(PotSmootherTest, JumpReachesTheRecordAtOnceButTheEngineStillGlides) {
    block(32);
    records[2].target = 1.0f;
    records[2].jump = 1;
    block(32);
    EXPECT_EQ(records[2].current, 1.0f);
    // The record is already on its target, so the line is flat; the glide comes from the low-pass
    // alone, which still stands at 0.25.
    EXPECT_EQ(smoother.rampStep[2], 0.0);
    ASSERT_TRUE(smoother.ramping[2]);
    // After one time constant (6.667 ms = 320 samples) 63 % of the jump.
    records[2].jump = 0;
    double reached = 0;
    for (int b = 0; b < 10; ++b) {
        block(32);
        // One block ran before this loop, so b == 8 ends the tenth block: 10 * 32 = 320 samples,
        // where about 0.724 is expected.
        if (b == 8) reached = smoother.current[2];
    }
    EXPECT_NEAR(reached, 0.25 + 0.75 * (1.0 - std::exp(-320.0 / 320.0)), 0.01);
}

TEST_F(PotSmootherTest, SettledParameterLeavesTheRampListAndReadsCurrent) {
    block(64);
    records[2].target = 0.5f;
    records[2].jump = 1;
    int blocks = 0;
    do {
        block(64);
        records[2].jump = 0;
        ++blocks;
    } while (smoother.ramping[2] && blocks < 1000);
    EXPECT_LT(blocks, 1000);
    // After ten blocks, two time constants, about 0.034 of the 0.25 step is still missing, so an
    // earlier end would mean a cut-off glide. The upper bound only keeps the loop from running
    // forever.
    EXPECT_GT(blocks, 10);
    EXPECT_EQ(smoother.current[2], 0.5);
    EXPECT_EQ(smoother.rampCount, 0);
    smoother.buffers[2][5] = 99.0;  // stale buffer content is not read any more
    EXPECT_EQ(smoother.read(2, 5), 0.5);
}

TEST_F(PotSmootherTest, RecordLandsOnTheTargetWhenCloseOrStalled) {
    struct Case {
        const char* name;
        float target;
        float rate;
        bool landsOnTarget;
    };
    const Case cases[] = {
        {"far away", 0.75f, 1.0f / 960.0f, false},
        {"within epsilon", 0.2500005f, 1.0f / 960.0f, true},
        // exp(-64 * rate) rounds to 1 in single precision: without landing,
        // the record would never move.
        {"too slow to move", 0.75f, 1e-12f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records[2].current = 0.25f;
        records[2].target = c.target;
        records[2].rate = c.rate;
        // The decay factor is cached by frame count, and the rows use 64 frames with different
        // rates, so the cache has to be emptied for the new rate to count.
        records[2].cachedFrames = 0;
        block(64);
        if (c.landsOnTarget) {
            EXPECT_EQ(records[2].current, c.target);
        } else {
            EXPECT_LT(records[2].current, c.target);
            EXPECT_GT(records[2].current, 0.25f);
        }
        // The slope starts from the record's old value, not from wherever the low-pass stands.
        EXPECT_NEAR(smoother.rampStep[2], (records[2].current - 0.25f) / 64.0f, 1e-9);
        records[2].current = records[2].target = 0.25f;
        block(64);
    }
}

TEST_F(PotSmootherTest, DecayFactorIsComputedOnlyWhenTheFrameCountChanges) {
    block(64);
    records[2].target = 0.75f;
    records[2].cachedFrames = 64;
    // No real rate here gives 0.5 for 64 frames, so a record at 0.75 - 0.5 * 0.5 = 0.5 proves that
    // the cached factor was used. Asking for 32 frames then forces a new one.
    records[2].cachedFactor = 0.5f;  // stands for a factor already computed for 64 frames
    smoother.beginBlock(ctx, 64);
    EXPECT_EQ(records[2].current, 0.5f);
    smoother.beginBlock(ctx, 32);
    EXPECT_EQ(records[2].cachedFrames, 32u);
    EXPECT_FLOAT_EQ(records[2].cachedFactor, static_cast<float>(std::exp(-32.0 * records[2].rate)));
}

// A slope over zero frames would divide by zero. exp(0) is also 1, the factor that makes a stalled
// record land on its target, so an empty block must leave the record where it is.
TEST_F(PotSmootherTest, EmptyBlockHasNoSlope) {
    block(64);
    records[2].target = 0.9f;
    smoother.beginBlock(ctx, 0);
    EXPECT_EQ(smoother.rampStep[2], 0.0);
    EXPECT_EQ(records[2].current, 0.25f);
    EXPECT_FALSE(smoother.ramping[2]);
}

TEST_F(PotSmootherTest, SnapLandsOnTheLineAndClearsRamps) {
    block(64);
    records[2].target = 0.9f;
    records[2].jump = 1;
    smoother.beginBlock(ctx, 64);
    ASSERT_TRUE(smoother.ramping[2]);
    smoother.snap();
    // The cast matters: 0.9f is not the double 0.9, and current holds the widened float exactly.
    EXPECT_EQ(smoother.current[2], static_cast<double>(0.9f));
    EXPECT_FALSE(smoother.ramping[2]);
    EXPECT_EQ(smoother.rampCount, 0);
}

// Values are looked up by parameter index and need no host records, so current is ready before any
// block has been processed.
TEST_F(PotSmootherTest, FixedValuesPrimeWithoutAnyRamp) {
    const float values[4] = {0.f, 0.f, 0.6f, 0.f};
    smoother.beginFixed(values);
    EXPECT_EQ(smoother.current[2], static_cast<double>(0.6f));
    EXPECT_EQ(smoother.rampCount, 0);
}

TEST(PotSmoother, ZeroTimeConstantFollowsTheLineDirectly) {
    kvsmooth::PotSmoother<3> smoother;
    smoother.add(1, 0.0);
    smoother.setRate(kWorkRate);
    // A zero time constant must give a coefficient of 1, full tracking, without dividing by it.
    EXPECT_EQ(smoother.coef[1], 1.0);
    zra::ParamSmoothing records[3] = {};
    records[1].current = 0.0f;
    records[1].target = 1.0f;
    records[1].rate = 0.0f;
    zra::ProcessContext ctx;
    ctx.smoothing = records;
    ctx.numParams = 3;
    smoother.beginBlock(ctx, 8);
    EXPECT_FALSE(smoother.ramping[1]);
    // The record has already moved to 1.0 for the end of the block, but fillRamps has not run, so
    // current still holds the value the line starts from.
    EXPECT_EQ(smoother.current[1], 0.0);  // the line's start value
}

} // namespace
