/*
 * Checks how the oscilloscope stores audio, finds its trigger and keeps a periodic signal still on
 * the display. The early tests drive one processor or correlator directly on the test's thread.
 * The later ones use a fixture with a thread pool and an event loop: feed stores samples,
 * scheduleCorrelation takes a reference or submits a job, and settle ticks the loop until that job
 * is back. Sample positions are absolute counts from the first sample written, not offsets into a
 * ring.
 */
#include "block_view.h"
#include "zraudio/dsp/oscilloscope_processor.h"

#include "zr/async/event_loop.h"
#include "zr/async/thread_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace zr {
namespace {

using Sync = OscilloscopeProcessor::SyncKind;

std::vector<float> ringSamples(dsp::CircularBuffer const& ring) {
    std::vector<float> out;
    for (uint64_t i = 0; i < ring.written(); ++i) out.push_back(ring.at(i));
    return out;
}

TEST(OscilloscopeProcessor, StoresSanitisedSamplesOfBothChannels) {
    auto scope = std::make_unique<OscilloscopeProcessor>();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN becomes 0 and values beyond 1000 in size are clamped with their sign kept, so infinity
    // and 1e30 both store 1000.
    const std::vector<float> left = {nan, 5000.0f, -5000.0f, inf, 0.25f, 1e30f};
    const std::vector<float> right = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    scope->onAudioData(viewOf(left, &right), 0.0, 0);
    EXPECT_EQ(ringSamples(scope->ring0), (std::vector<float>{0.0f, 1000.0f, -1000.0f, 1000.0f, 0.25f, 1000.0f}));
    EXPECT_EQ(ringSamples(scope->ring1), right);

    scope->onAudioData(viewOf(right), 0.0, 0);
    EXPECT_EQ(scope->ring1.written(), 12u);
    EXPECT_EQ(scope->ring1.at(11), 6.0f) << "a mono block feeds both rings";

    scope->frozen = true;
    scope->onAudioData(viewOf(right), 0.0, 0);
    EXPECT_EQ(scope->ring0.written(), 12u) << "frozen ignores audio";
}

TEST(OscilloscopeProcessor, TriggerFollowsTheSyncKind) {
    struct Case {
        Sync kind;
        std::vector<float> first, second;
        uint64_t trigger;
    };
    // Each case sends two blocks through one processor. In the third, -1 ends the first block and
    // 0.5 opens the second, so index 2 is found only if the earlier block's last sample is still
    // compared. Correlation stays at 1, its newest sample, after an empty block, and LastTrigger
    // stays at 0 despite two crossings.
    const Case cases[] = {
        {Sync::RisingZero, {-1.0f, 1.0f, 1.0f}, {-0.5f, -0.5f}, 1},
        {Sync::RisingZero, {0.5f, 0.0f, 0.0f}, {0.5f}, 3}, // 0, 0 counts too: the last pair wins
        {Sync::RisingZero, {1.0f, -1.0f}, {0.5f, 1.0f}, 2}, // a crossing across two blocks
        {Sync::Free, {0.1f, 0.2f}, {0.3f}, 2},
        {Sync::Correlation, {0.1f, 0.2f}, {}, 1},
        {Sync::LastTrigger, {-1.0f, 1.0f}, {-1.0f, 1.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        auto scope = std::make_unique<OscilloscopeProcessor>();
        scope->setSyncKind(c.kind);
        scope->process(c.first.data(), int(c.first.size()), scope->ring0);
        scope->process(c.second.data(), int(c.second.size()), scope->ring0);
        EXPECT_EQ(scope->getTriggerIndex(), c.trigger);
    }
}

TEST(OscilloscopeProcessor, FindsThePreviousUpwardCrossingWithinItsBounds) {
    auto scope = std::make_unique<OscilloscopeProcessor>();
    // Upward crossings at 4 and 9.
    const std::vector<float> samples = {1, 1, -1, -1, 1, 1, -1, -1, -1, 1, 1, 1};
    scope->process(samples.data(), int(samples.size()), scope->ring0);
    struct Case {
        uint64_t from, maxBack, found;
    };
    // A hit is the index of the sample that ends the upward pair; 0 means nothing was found. From
    // 11 with a reach of 3 the lower bound is 8, so the pair 8 to 9 counts; a reach of 2 moves the
    // bound to 9 and loses it.
    const Case cases[] = {
        {11, 100, 9}, {8, 100, 4}, {100, 100, 9}, {0, 100, 0},
        {11, 3, 9},   {11, 2, 0},  {6, 2, 0}, // the pair at the lower bound itself is not searched
        {3, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OscilloscopeProcessor::findPrevUpwardCrossing(scope->ring0, c.from, c.maxBack), c.found)
            << c.from << " back " << c.maxBack;
    auto single = std::make_unique<OscilloscopeProcessor>();
    single->process(samples.data(), 1, single->ring0);
    EXPECT_EQ(OscilloscopeProcessor::findPrevUpwardCrossing(single->ring0, 5, 5), 0u);

    // Samples overwritten by the ring are not searched.
    std::vector<float> rising(dsp::CircularBuffer::kSize + 10, 1.0f);
    // The only crossing is at index 1, among the ten oldest samples, which have been overwritten
    // once the whole vector is in.
    rising[0] = -1.0f;
    auto wrapped = std::make_unique<OscilloscopeProcessor>();
    wrapped->process(rising.data(), int(rising.size()), wrapped->ring0);
    EXPECT_EQ(OscilloscopeProcessor::findPrevUpwardCrossing(wrapped->ring0, rising.size(), rising.size()), 0u);
}

TEST(OscilloscopeProcessor, PeakOfTheChosenChannels) {
    auto scope = std::make_unique<OscilloscopeProcessor>();
    const std::vector<float> left = {0.1f, -0.9f, 0.2f, 0.3f}, right = {0.5f, 0.1f, -0.7f, 0.1f};
    scope->onAudioData(viewOf(left, &right), 0.0, 0);
    // The two numbers are a start and an end, not a length: 2 to 100 stops at the samples present,
    // and 3 to 2 is an empty range that gives 0.
    EXPECT_FLOAT_EQ(scope->peakMagnitude(0, 4, true, true), 0.9f);
    EXPECT_FLOAT_EQ(scope->peakMagnitude(2, 4, true, true), 0.7f);
    EXPECT_FLOAT_EQ(scope->peakMagnitude(2, 100, true, false), 0.3f);
    EXPECT_FLOAT_EQ(scope->peakMagnitude(0, 4, false, false), 0.0f);
    EXPECT_FLOAT_EQ(scope->peakMagnitude(3, 2, true, true), 0.0f);
}

TEST(OscilloscopeProcessor, FFTSizeIsAPowerOfTwoInRange) {
    auto scope = std::make_unique<OscilloscopeProcessor>();
    const std::pair<int, int> cases[] = {{100, 256}, {1000, 512}, {4096, 4096}, {50000, 32768}, {-3, 256}};
    for (auto [asked, got] : cases) {
        scope->setCorrelationFFTSize(asked);
        EXPECT_EQ(scope->getCorrelationFFTSize(), got) << asked;
    }
}

std::vector<float> sine(int n, double period, double shift) {
    std::vector<float> out(static_cast<size_t>(n));
    // A positive shift delays the wave. Whole periods change nothing, so blocks of period 50 with
    // shifts 1000 and 2500 join on without a jump.
    for (int i = 0; i < n; ++i) out[size_t(i)] = float(std::sin(2.0 * std::numbers::pi * (i - shift) / period));
    return out;
}

TEST(OscilloscopeCorrelation, FindsHowFarTheNewestWindowLags) {
    OscilloscopeCorrelation corr;
    corr.resize(256);
    const std::vector<float> reference = sine(256, 37.0, 0.0);
    const std::vector<float> lagging = sine(256, 37.0, 5.0);
    // With a period of 37, lags of 42, 79 and 116 would fit the wave too and lie within the limit
    // of 128, so the one nearest zero has to win.
    CorrResult result = corr.correlate(lagging.data(), reference.data(), 256, 128, 0.0f);
    EXPECT_NEAR(result.lag, 5.0f, 0.05f);
    EXPECT_GT(result.confidence, OscilloscopeCorrelation::kMinConfidence);
    EXPECT_NEAR(result.confidence, 0.7f, 0.1f);

    result = corr.correlate(reference.data(), reference.data(), 256, 128, 0.0f);
    EXPECT_NEAR(result.lag, 0.0f, 0.05f);

    // A fractional shift is refined below a whole sample.
    const std::vector<float> between = sine(256, 37.0, 5.4);
    EXPECT_NEAR(corr.correlate(between.data(), reference.data(), 256, 128, 0.0f).lag, 5.4f, 0.1f);

    const std::vector<float> silence(256, 0.0f);
    result = corr.correlate(silence.data(), reference.data(), 256, 128, 0.0f);
    EXPECT_EQ(result.lag, 0.0f);
    EXPECT_EQ(result.confidence, 0.0f);

    auto scope = std::make_unique<OscilloscopeProcessor>();
    EXPECT_EQ(scope->correlateWindows(lagging.data(), reference.data(), 256, 128), 5);
    EXPECT_EQ(scope->correlation->size, 256);
}

TEST(OscilloscopeCorrelation, OnlyASureMatchMovesTheDisplay) {
    OscilloscopeCorrelation corr;
    corr.displayStart = 7;
    // Below the threshold referencePos still moves, to the position without the lag, while
    // displayStart keeps its 7. From 0.55 on the lag is added to both.
    corr.apply(1000, {12.4f, 0.5499f});
    EXPECT_EQ(corr.referencePos, 1000.0);
    EXPECT_EQ(corr.displayStart.load(), 7);
    corr.apply(1000, {12.5f, 0.55f});
    EXPECT_DOUBLE_EQ(corr.referencePos, 1012.5);
    EXPECT_EQ(corr.displayStart.load(), 1013) << "rounded half away from zero";
}

class OscilloscopeSyncConcurrent : public ::testing::Test {
protected:
    OscilloscopeSyncConcurrent() {
        async::EventLoop::init();
        scope->setSyncKind(Sync::Correlation);
    }
    ~OscilloscopeSyncConcurrent() override {
        // The pool stops first so that no job is still running; the loop is then ticked so that a
        // waiting completion arrives while scope still exists.
        pool.shutdown();
        settle();
    }
    void feed(const std::vector<float>& samples) { scope->onAudioData(viewOf(samples), 0.0, 0); }
    // Ticks the UI loop until the job in flight has come back.
    void settle() {
        while (scope->correlation->busy.load(std::memory_order_acquire)) async::EventLoop::current().tick();
    }

    std::unique_ptr<OscilloscopeProcessor> scope = std::make_unique<OscilloscopeProcessor>();
    async::ThreadPool pool;
};

TEST_F(OscilloscopeSyncConcurrent, TheFirstSchedulingTakesTheReferenceAndLaterOnesRunOneJobAtATime) {
    scope->setCorrelationFFTSize(1024);
    // 1000 samples cannot fill a window of 1024. With 1500 more, the newest window starts at 1476
    // and becomes the reference.
    feed(sine(1000, 50.0, 0.0));
    scope->scheduleCorrelation(pool);
    EXPECT_FALSE(scope->correlation->hasReference) << "not enough samples yet";
    feed(sine(1500, 50.0, 1000.0));
    scope->scheduleCorrelation(pool);
    EXPECT_TRUE(scope->correlation->hasReference);
    EXPECT_EQ(scope->correlationDisplayStart(), 2500 - 1024);
    EXPECT_FALSE(scope->correlation->busy.load()) << "taking the reference submits no job";

    feed(sine(300, 50.0, 2500.0));
    scope->scheduleCorrelation(pool);
    EXPECT_TRUE(scope->correlation->busy.load());
    scope->setCorrelationFFTSize(512);
    scope->scheduleCorrelation(pool); // ignored while the job runs
    EXPECT_EQ(scope->correlation->size, 1024);
    settle();
    // The newest window starts at 2800 - 1024 = 1776, which is 300 samples or six periods after
    // the reference, so a move in phase is a multiple of 50.
    EXPECT_EQ((scope->correlationDisplayStart() - (2500 - 1024)) % 50, 0) << "same phase as the reference";

    scope->scheduleCorrelation(pool);
    EXPECT_EQ(scope->correlation->size, 512) << "the new size applies at the next scheduling";
    EXPECT_TRUE(scope->correlation->hasReference) << "and takes a new reference";
    EXPECT_FALSE(scope->correlation->busy.load());
}

TEST_F(OscilloscopeSyncConcurrent, ARefusedJobOnlyClearsBusy) {
    scope->setCorrelationFFTSize(256);
    feed(sine(600, 37.0, 0.0));
    scope->scheduleCorrelation(pool);
    pool.shutdown();
    feed(sine(100, 37.0, 600.0));
    // The display must stay at 344 rather than follow the newest window to 444. Busy has to be
    // cleared all the same, since scheduling is ignored for as long as it is set.
    scope->scheduleCorrelation(pool);
    EXPECT_TRUE(scope->correlation->busy.load());
    settle();
    EXPECT_EQ(scope->correlationDisplayStart(), 600 - 256);
}

// Frame after frame of a periodic signal the display start keeps the phase
// of the first reference, for a sine and a saw.
TEST_F(OscilloscopeSyncConcurrent, TheDisplayKeepsItsPhaseFrameAfterFrame) {
    struct Case {
        const char* name;
        int period;
        float (*wave)(double phase);
    };
    const Case cases[] = {
        {"sine", 50, [](double p) { return float(std::sin(2.0 * std::numbers::pi * p)); }},
        {"saw", 73, [](double p) { return float(2.0 * (p - std::floor(p)) - 1.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the processor is possible here because settle follows each scheduling, so no
        // job is in flight. The fixture's sync kind belonged to the old one and is set again.
        scope = std::make_unique<OscilloscopeProcessor>();
        scope->setSyncKind(Sync::Correlation);
        scope->setCorrelationFFTSize(2048);
        uint64_t index = 0;
        // 735 is a multiple of neither period: it leaves 35 over 50 and 5 over 73. A display that
        // merely followed the newest window would change phase with each frame.
        std::vector<float> frame(735);
        int phase = -1, moves = 0, last = 0;
        for (int f = 0; f < 30; ++f) {
            for (float& s : frame) s = c.wave(double(index++) / c.period);
            feed(frame);
            scope->scheduleCorrelation(pool);
            settle();
            const int start = scope->correlationDisplayStart();
            // The window of 2048 is first filled by the third frame: the start is 2205 - 2048 =
            // 157, giving phase 7 for the sine and 11 for the saw.
            if (phase < 0 && scope->correlation->hasReference) phase = start % c.period;
            if (phase >= 0) {
                EXPECT_EQ(start % c.period, phase) << "frame " << f;
            }
            moves += start != last;
            last = start;
        }
        EXPECT_GT(moves, 10) << "the display follows the signal";
    }
}

} // namespace
} // namespace zr
