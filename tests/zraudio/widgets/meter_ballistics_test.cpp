#include "zra/core/block_peak.h"
#include "zraudio/widgets/meter_ballistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

// A meter fed from blocks of audio while the UI reads it once a frame, the
// two at rates of their own: what it shows depends on time, not on how many
// frames fall between two blocks.

namespace {

using zr::MeterBallistics;

// Blocks and frames interleaved by their times, the way the two threads
// meet: every block raises the peak, every frame takes it and reads the
// meter. Answers the lowest and highest level read after the first block.
struct BlockAndFrameRates {
    double blockSeconds;
    double frameSeconds;
};

struct LevelSpan {
    double lowest = 1e9, highest = -1e9;
};

LevelSpan readSteadyToneOfBlocks(const BlockAndFrameRates& rates, float peakOfEveryBlock, double seconds) {
    zra::BlockPeak peak;
    MeterBallistics meter;
    LevelSpan seen;
    double nextBlock = rates.blockSeconds, nextFrame = rates.frameSeconds;
    bool anyBlock = false;
    while (std::min(nextBlock, nextFrame) < seconds) {
        if (nextBlock <= nextFrame) {
            peak.raise(peakOfEveryBlock);
            anyBlock = true;
            nextBlock += rates.blockSeconds;
            continue;
        }
        float taken = 0;
        if (peak.take(taken)) meter.arrivePeak(taken, nextFrame);
        const double level = meter.levelAt(nextFrame);
        if (anyBlock) seen.lowest = std::min(seen.lowest, level), seen.highest = std::max(seen.highest, level);
        nextFrame += rates.frameSeconds;
    }
    return seen;
}

TEST(MeterBallistics, ASteadyToneReadsSteadyWhateverTheFrameRate) {
    const BlockAndFrameRates cases[] = {
        {256.0 / 48000.0, 1.0 / 450.0}, // frames faster than blocks: most frames see no new block
        {256.0 / 48000.0, 1.0 / 60.0},  // several blocks between two frames
        {1024.0 / 44100.0, 1.0 / 240.0},
        {64.0 / 96000.0, 1.0 / 30.0},
    };
    const double expected = 20.0 * std::log10(0.5);
    for (const BlockAndFrameRates& rates : cases) {
        const LevelSpan seen = readSteadyToneOfBlocks(rates, 0.5f, 2.0);
        EXPECT_NEAR(seen.lowest, expected, 1e-6) << "block " << rates.blockSeconds << " s, frame " << rates.frameSeconds;
        EXPECT_NEAR(seen.highest, expected, 1e-6) << "block " << rates.blockSeconds << " s, frame " << rates.frameSeconds;
    }
}

TEST(MeterBallistics, RisesAtOnceAndFallsByTimeNotByFrames) {
    const double frameRates[] = {30.0, 60.0, 144.0, 450.0};
    for (double fps : frameRates) {
        MeterBallistics meter;
        double now = 0.0;
        meter.arrive(-6.0, now);
        EXPECT_DOUBLE_EQ(meter.levelAt(now), -6.0) << fps;
        // A quieter block every 5 ms for half a second.
        double nextBlock = 0.005;
        for (now = 1.0 / fps; now <= 0.5 + 1e-9; now += 1.0 / fps) {
            for (; nextBlock <= now; nextBlock += 0.005)
                meter.arrive(-30.0, nextBlock);
            meter.levelAt(now);
        }
        // 24 dB a second from the first quieter block on, to within a frame.
        EXPECT_NEAR(meter.levelAt(0.5), -6.0 - 24.0 * 0.495, 24.0 / fps + 1e-6) << fps << " frames a second";
        meter.arrive(-3.0, 0.5);
        EXPECT_DOUBLE_EQ(meter.levelAt(0.5), -3.0) << fps;
    }
}

TEST(MeterBallistics, HoldsBetweenBlocksAndFallsToTheFloorWhenTheyStop) {
    MeterBallistics meter;
    EXPECT_FALSE(meter.showsSomething());
    meter.arrivePeak(0.5f, 1.0);
    meter.levelAt(1.0);
    // No block for 0.2 s: a slow period, not a stop.
    EXPECT_NEAR(meter.levelAt(1.2), -6.0206, 1e-3);
    EXPECT_TRUE(meter.showsSomething());
    // Past a quarter of a second without one the stream stopped: the meter
    // falls by its rate and then rests at the floor, and asks for no more
    // frames.
    EXPECT_LT(meter.levelAt(2.0), -6.1);
    EXPECT_GT(meter.levelAt(2.0), -60.0);
    EXPECT_DOUBLE_EQ(meter.levelAt(5.0), -60.0);
    EXPECT_FALSE(meter.showsSomething());
}

TEST(MeterBallistics, SilenceAndOddPeaksReadAsTheFloor) {
    MeterBallistics meter;
    const float peaks[] = {0.0f, -1.0f, 1e-9f, std::nanf("")};
    for (float peak : peaks) {
        meter.reset();
        meter.arrivePeak(peak, 1.0);
        EXPECT_DOUBLE_EQ(meter.levelAt(1.0), -60.0) << peak;
    }
    meter.arrive(std::nan(""), 1.0);
    EXPECT_DOUBLE_EQ(meter.levelAt(1.0), -60.0);
}

TEST(BlockPeak, ALookBeforeTheNextBlockFindsNothingRatherThanSilence) {
    zra::BlockPeak peak;
    float taken = 7.0f;
    EXPECT_FALSE(peak.take(taken));
    EXPECT_EQ(taken, 7.0f);
    peak.raise(0.0f);
    ASSERT_TRUE(peak.take(taken));
    EXPECT_EQ(taken, 0.0f) << "a silent block is news";
    peak.raise(0.25f);
    peak.raise(0.75f);
    peak.raise(0.5f);
    ASSERT_TRUE(peak.take(taken));
    EXPECT_EQ(taken, 0.75f) << "the loudest of the blocks since the last look";
    EXPECT_FALSE(peak.take(taken));
    peak.raise(0.5f);
    peak.reset();
    EXPECT_FALSE(peak.take(taken));
}

// The audio thread raises a steady peak while the UI thread takes it: every
// take that finds something finds that peak, never a zero.
TEST(BlockPeakConcurrent, EveryTakeFindsTheSteadyPeakOrNothing) {
    zra::BlockPeak peak;
    std::atomic<bool> looking{false}, done{false};
    std::thread audio([&] {
        while (!looking.load(std::memory_order_acquire)) std::this_thread::yield();
        for (int block = 0; block < 20000; ++block) {
            peak.raise(0.5f);
            if (block % 16 == 0) std::this_thread::yield();
        }
        done.store(true, std::memory_order_release);
    });
    int found = 0, wrong = 0;
    auto look = [&] {
        float taken = 0;
        if (!peak.take(taken)) return;
        ++found;
        if (taken != 0.5f) ++wrong;
    };
    looking.store(true, std::memory_order_release);
    while (!done.load(std::memory_order_acquire)) look();
    audio.join();
    look();
    EXPECT_GT(found, 0);
    EXPECT_EQ(wrong, 0);
}

} // namespace
