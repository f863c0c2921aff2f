/*
 * Checks the spectrum analyser from incoming blocks to the levels shown. onAudioData puts
 * sanitised samples into a ring, stepAnalysis turns a frame into a spectrum once enough samples
 * are in, and a triple buffer passes the newest one to the display. Most tests call stepAnalysis
 * themselves with a state that remembers how far the analysis has come; the last lets the worker
 * thread do it.
 */
#include "block_view.h"
#include "zraudio/dsp/spectrum_analyzer_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace zr {
namespace {

// A sine whose period fits the frame `cycles` times: it lands on bin `cycles`.
std::vector<float> binCentreSine(int n, int cycles, float amplitude) {
    std::vector<float> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        samples[size_t(i)] = amplitude * float(std::sin(2.0 * std::numbers::pi * cycles * i / n));
    return samples;
}

int peakBin(FFTResult const& result) {
    return int(std::max_element(result.magnitudes.begin(), result.magnitudes.end()) - result.magnitudes.begin());
}

struct SpectrumAnalyzerProcessorTest : ::testing::Test {
    // Takes one block through the whole path. The reference points into the processor's own
    // buffers, so it must not be used after a later swap or once the processor is replaced.
    FFTResult const& analyse(const std::vector<float>& samples) {
        processor->onAudioData(viewOf(samples), 0.0, 0);
        EXPECT_TRUE(processor->stepAnalysis(state));
        FFTResult* result = processor->results.swapDisplayBuffer();
        EXPECT_NE(result, nullptr);
        return *result;
    }

    std::unique_ptr<SpectrumAnalyzerProcessor> processor = std::make_unique<SpectrumAnalyzerProcessor>();
    SpectrumAnalysisState state;
};

TEST_F(SpectrumAnalyzerProcessorTest, SineAtABinCentreReadsItsLevelAtThatBin) {
    struct Case {
        float amplitude;
        double decibels;
    };
    for (const Case c : {Case{1.0f, 0.0}, Case{0.1f, -20.0}}) {
        // Processor and state are renewed together, since the old state would describe a position
        // in a ring that is gone.
        auto fresh = std::make_unique<SpectrumAnalyzerProcessor>();
        processor.swap(fresh);
        state = {};
        FFTResult const& result = analyse(binCentreSine(8192, 400, c.amplitude));
        // A real frame of n samples has n / 2 + 1 bins, from 0 Hz up to half the sample rate.
        ASSERT_EQ(result.magnitudes.size(), 4097u);
        EXPECT_EQ(result.fftSize, 8192);
        EXPECT_EQ(peakBin(result), 400);
        EXPECT_NEAR(result.magnitudes[400], c.decibels, 0.05) << c.amplitude;
    }
}

TEST_F(SpectrumAnalyzerProcessorTest, DirectCurrentReadsZeroDecibelsAtBinZero) {
    FFTResult const& result = analyse(std::vector<float>(8192, 1.0f));
    // A sine splits its amplitude between a positive and a negative frequency, but a constant has
    // only bin 0. It must not be doubled like the other bins, or it would read about 6 dB.
    EXPECT_NEAR(result.magnitudes[0], 0.0, 0.05);
}

TEST_F(SpectrumAnalyzerProcessorTest, SilenceReadsTheFloorInEveryBin) {
    FFTResult const& result = analyse(std::vector<float>(8192, 0.0f));
    // The level ends at a finite floor, where the logarithm of zero would give minus infinity.
    for (float level : result.magnitudes) ASSERT_FLOAT_EQ(level, -600.0f);
}

TEST_F(SpectrumAnalyzerProcessorTest, ShorterLengthGivesTheNextSpectrumItsSize) {
    analyse(binCentreSine(8192, 400, 1.0f));
    processor->setFFTLength(2048);
    // The frame must move on by more than one hop before the next spectrum.
    std::vector<float> more = binCentreSine(8192, 400, 1.0f);
    FFTResult const& result = analyse(more);
    ASSERT_EQ(result.magnitudes.size(), 1025u);
    EXPECT_EQ(result.fftSize, 2048);
    // The tone has 8192 / 400 = 20.48 samples per period, so a frame of 2048 holds 100 periods and
    // the peak moves from bin 400 to 100.
    EXPECT_EQ(peakBin(result), 100);
    EXPECT_NEAR(result.magnitudes[100], 0.0, 0.05);
}

TEST_F(SpectrumAnalyzerProcessorTest, WaitsForAFullFrameAndThenForAHop) {
    processor->onAudioData(viewOf(std::vector<float>(8191, 0.5f)), 0.0, 0);
    EXPECT_FALSE(processor->stepAnalysis(state)) << "one sample short of a frame";
    processor->onAudioData(viewOf(std::vector<float>(1, 0.5f)), 0.0, 0);
    EXPECT_TRUE(processor->stepAnalysis(state));
    // At 44.1 kHz a hop of 1/30 s is 1470 samples; the frame must pass it.
    processor->onAudioData(viewOf(std::vector<float>(1470, 0.5f)), 0.0, 0);
    EXPECT_FALSE(processor->stepAnalysis(state));
    processor->onAudioData(viewOf(std::vector<float>(1, 0.5f)), 0.0, 0);
    EXPECT_TRUE(processor->stepAnalysis(state));
}

TEST_F(SpectrumAnalyzerProcessorTest, SanitisesSamplesBeforeTheyReachTheRing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> samples = {nan, 1e6f, -1e6f, 5000.0f, 0.25f,
                                        std::numeric_limits<float>::infinity()};
    processor->onAudioData(viewOf(samples), 0.0, 0);
    const float expected[] = {0.0f, 1000.0f, -1000.0f, 1000.0f, 0.25f, 1000.0f};
    ASSERT_EQ(processor->ring->written(), 6u);
    for (uint64_t i = 0; i < 6; ++i) EXPECT_EQ(processor->ring->at(i), expected[i]) << i;
}

TEST(SpectrumAnalyzerProcessor, RoundsTheLengthDownToAPowerOfTwoWithinItsRange) {
    struct Case {
        int requested, stored;
    };
    // Unlike rounding to the nearest, 6000 goes down to 4096. Requests below 4, negative ones
    // included, give 4.
    const Case cases[] = {{-5, 4},    {3, 4},     {4, 4},         {5, 4},         {1000, 512},
                          {6000, 4096}, {8192, 8192}, {65536, 65536}, {65537, 65536}, {100000, 65536}};
    auto processor = std::make_unique<SpectrumAnalyzerProcessor>();
    for (const Case c : cases) {
        processor->setFFTLength(c.requested);
        EXPECT_EQ(processor->getFFTLength(), c.stored) << c.requested;
    }
}

TEST(SpectrumAnalyzerProcessor, TripleBufferKeepsOnlyTheNewestUnseenSpectrum) {
    TripleBuffer buffer;
    EXPECT_EQ(buffer.swapDisplayBuffer(), nullptr);
    buffer.writeSlot().fftSize = 1;
    buffer.publishWriteBuffer();
    // The slot is fetched again after each publish because publishing gives the writer another
    // buffer; a reference kept from before would write into one already handed over.
    buffer.writeSlot().fftSize = 2;
    buffer.publishWriteBuffer();
    EXPECT_TRUE(buffer.hasNewData());
    FFTResult* shown = buffer.swapDisplayBuffer();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->fftSize, 2) << "a second publish replaces the first";
    EXPECT_EQ(buffer.swapDisplayBuffer(), nullptr) << "nothing new since the last swap";
    // The writer must not be given the buffer on display, or the spectrum would change while it is
    // being drawn.
    EXPECT_NE(&buffer.writeSlot(), shown);
}

TEST(SpectrumAnalyzerProcessor, StopResetsTheRingSoAFullFrameIsNeededAgain) {
    auto processor = std::make_unique<SpectrumAnalyzerProcessor>();
    processor->onAudioData(viewOf(std::vector<float>(8192, 0.5f)), 0.0, 0);
    // A full frame is waiting at this point, so without the reset the step below would succeed on
    // samples from before the stop.
    processor->onAudioStop();
    EXPECT_EQ(processor->ring->written(), 0u);
    processor->onAudioData(viewOf(std::vector<float>(100, 0.5f)), 0.0, 0);
    SpectrumAnalysisState state;
    EXPECT_FALSE(processor->stepAnalysis(state));
}

// The worker publishes from its own thread while the UI thread feeds and
// swaps; start, restart and stop must join cleanly.
TEST(SpectrumAnalyzerProcessorConcurrent, WorkerStartsRestartsAndStopsCleanly) {
    auto processor = std::make_unique<SpectrumAnalyzerProcessor>();
    processor->setFFTLength(1024);
    const std::vector<float> block = binCentreSine(1024, 64, 1.0f);
    for (int round = 0; round < 3; ++round) {
        // No stop comes between the rounds, so the second and third calls restart a worker that is
        // already running.
        processor->onAudioStart(48000, 1);
        EXPECT_TRUE(processor->worker.running());
        FFTResult* seen = nullptr;
        // The number of attempts is bounded because the worker's timing is up to the scheduler.
        // Seeing no spectrum is not a failure; only one that does arrive is checked for the length
        // and rate in force.
        for (int i = 0; i < 2000 && seen == nullptr; ++i) {
            processor->onAudioData(viewOf(block), 0.0, 0);
            seen = processor->results.swapDisplayBuffer();
            if (seen == nullptr) std::this_thread::yield();
        }
        if (seen != nullptr) {
            EXPECT_EQ(seen->fftSize, 1024);
            EXPECT_EQ(seen->sampleRate, 48000.0);
        }
    }
    processor->onAudioStop();
    EXPECT_FALSE(processor->worker.running());
}

} // namespace
} // namespace zr
