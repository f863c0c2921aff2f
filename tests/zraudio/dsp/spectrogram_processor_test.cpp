/*
 * Checks the spectrogram from audio blocks to encoded rows in a bitmap that is used as a ring. The
 * fixture calls the worker's update() on the test's own thread: play sets a signal, feedMore hands
 * it over in small pieces, and stepRow alternates the two until a row is out. Rows are counted
 * without end and wrapped onto the bitmap, and the worker may write only while consumed rows leave
 * room. The last test runs the real worker thread, started and stopped by its users.
 */
#include "block_view.h"
#include "zraudio/dsp/spectrogram_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace zr {
namespace {

std::vector<float> sine(double hz, double rate, int count, float amplitude = 1.0f) {
    std::vector<float> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = amplitude * float(std::sin(2.0 * std::numbers::pi * hz * i / rate));
    return samples;
}

// A processor with a bitmap of its own, driven step by step on the test's thread.
struct SpectrogramFixture : ::testing::Test {
    static constexpr int kWidth = 256, kRows = 8;

    // Prepares the worker by hand instead of adding a user, so no thread runs and each update()
    // happens when the test asks for it.
    void SetUp() override {
        processor->setFFTLength(2048);
        processor->setDataBuffer(pixels.data(), kWidth, kRows);
        processor->worker.prepare();
    }

    // A pixel is four bytes, two for each channel with the high byte first. Row 9, column 3,
    // channel 1 wraps to row 1 and starts at byte (256 + 3) * 4 + 2 = 1038.
    uint16_t levelAt(int64_t row, int column, int channel) const {
        const uint8_t* p = pixels.data() + (size_t(row % kRows) * kWidth + size_t(column)) * 4 + size_t(channel) * 2;
        return uint16_t(p[0] << 8 | p[1]);
    }
    // On a tie the leftmost column wins, so a silent row gives 0.
    int brightestColumn(int64_t row, int channel) const {
        int best = 0;
        for (int c = 1; c < kWidth; ++c)
            if (levelAt(row, c, channel) > levelAt(row, best, channel)) best = c;
        return best;
    }
    // The signal the worker is fed from, a little at a time, so it never
    // lags far enough to skip ahead.
    void play(std::vector<float> left, std::vector<float> right) {
        sourceLeft = std::move(left);
        sourceRight = std::move(right);
        played = 0;
    }
    // Hands over at most 64 samples, less than one row's worth, and returns false at the end. Both
    // sides must be equally long, as only the left is measured.
    bool feedMore() {
        const size_t n = std::min<size_t>(64, sourceLeft.size() - played);
        if (n == 0) return false;
        const std::vector<float> left(sourceLeft.begin() + long(played), sourceLeft.begin() + long(played + n));
        const std::vector<float> right(sourceRight.begin() + long(played), sourceRight.begin() + long(played + n));
        processor->appendAudio(viewOf(left, &right));
        played += n;
        return true;
    }
    // Steps, feeding as needed, until a row comes out; counts the frames analysed.
    bool stepRow(int* framesAnalysed = nullptr) {
        const int64_t before = processor->bitmap.rowsWritten.load();
        while (processor->worker.canWriteRow()) {
            // An update may find too few samples and analyse nothing, so a frame is counted only
            // when lastPosition has moved. The row check comes before feeding, so no samples are
            // added once a row is out.
            const int64_t position = processor->worker.lastPosition;
            processor->worker.update();
            if (framesAnalysed && processor->worker.lastPosition != position) ++*framesAnalysed;
            if (processor->bitmap.rowsWritten.load() > before) return true;
            if (!feedMore()) return false;
        }
        return false;
    }
    void renew() {
        processor = std::make_unique<SpectrogramProcessor>();
        SetUp();
    }

    std::vector<float> sourceLeft, sourceRight;
    size_t played = 0;
    std::unique_ptr<SpectrogramProcessor> processor = std::make_unique<SpectrogramProcessor>();
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kRows * 4);
};

// The column a frequency falls in, as the axis maps it.
int columnOf(double hz, bool logarithmic, int width) {
    const double nyquist = 22050.0;
    if (!logarithmic) return int(std::lround(hz / nyquist * (width - 1)));
    // The logarithmic axis runs from 100 Hz at column 0 to half the sample rate at the last
    // column. With 256 columns 3000 Hz falls in column 161, against 35 on the linear axis.
    return int(std::lround(std::log2(hz / 100.0) / std::log2(nyquist / 100.0) * (width - 1)));
}

TEST_F(SpectrogramFixture, SineRowIsBrightestAtItsFrequencysColumn) {
    struct Case {
        bool logarithmic, reassigned;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        renew();
        processor->setLogScale(c.logarithmic);
        processor->reassign = c.reassigned;
        // Different tones left and right show that the channels are neither mixed nor swapped.
        play(sine(3000.0, 44100.0, 44100), sine(8000.0, 44100.0, 44100));
        ASSERT_TRUE(stepRow());
        const int64_t row = processor->bitmap.rowsWritten.load() - 1;
        EXPECT_NEAR(brightestColumn(row, 0), columnOf(3000.0, c.logarithmic, kWidth), 1) << c.logarithmic << c.reassigned;
        EXPECT_NEAR(brightestColumn(row, 1), columnOf(8000.0, c.logarithmic, kWidth), 1) << c.logarithmic << c.reassigned;
    }
}

TEST_F(SpectrogramFixture, MonoBlockFeedsBothRings) {
    const std::vector<float> mono = sine(1000.0, 44100.0, 4096);
    processor->appendAudio(viewOf(mono));
    ASSERT_EQ(processor->rings[1]->written(), 4096u);
    EXPECT_EQ(processor->rings[1]->at(100), processor->rings[0]->at(100));
}

TEST_F(SpectrogramFixture, SilenceEncodesAsLevelZero) {
    for (bool reassigned : {false, true}) {
        renew();
        processor->reassign = reassigned;
        play(std::vector<float>(44100, 0.0f), std::vector<float>(44100, 0.0f));
        ASSERT_TRUE(stepRow());
        const int64_t row = processor->bitmap.rowsWritten.load() - 1;
        for (int c = 0; c < kWidth; ++c) ASSERT_EQ(levelAt(row, c, 0), 0) << reassigned << " column " << c;
    }
}

TEST_F(SpectrogramFixture, AFullRingStopsRowsUntilTheWidgetConsumes) {
    play(sine(500.0, 44100.0, 44100), sine(500.0, 44100.0, 44100));
    // Nothing is consumed here, so the eight rows fill the bitmap and a ninth would overwrite one
    // not yet read. Marking three as consumed makes room again.
    for (int i = 0; i < kRows; ++i) ASSERT_TRUE(stepRow());
    EXPECT_FALSE(processor->worker.canWriteRow());
    const int64_t position = processor->worker.lastPosition;
    processor->bitmap.rowsConsumed = 3;
    EXPECT_TRUE(stepRow());
    EXPECT_GT(processor->worker.lastPosition, position) << "the worker goes on where it stopped";
}

TEST_F(SpectrogramFixture, ALongStallSkipsToTheNewestFrame) {
    processor->appendAudio(viewOf(std::vector<float>(4096, 0.5f)));
    ASSERT_TRUE(stepRow());
    processor->appendAudio(viewOf(std::vector<float>(44100, 0.5f)));
    processor->worker.update();
    // 4096 + 44100 samples are in, so a single update jumps to 48196 - 2049 = 46147 instead of
    // working through the backlog row by row.
    EXPECT_EQ(processor->worker.lastPosition, int64_t(processor->rings[0]->written()) - 2048 - 1);
}

TEST_F(SpectrogramFixture, WaitsForTheNextFrameAndSaysHowLong) {
    // A row is 73 samples: the first frame starts at 72 and needs 2048
    // samples from there; the worker wakes 5 ms before they are in.
    EXPECT_NEAR(processor->worker.update(), 2120.0 / 44100.0 - 0.005, 1e-9);
    processor->appendAudio(viewOf(std::vector<float>(2000, 0.5f)));
    // Of the 2120 samples needed 120 are missing, which is about 2.7 ms of audio.
    EXPECT_EQ(processor->worker.update(), 0.0) << "less than 5 ms away: no sleep";
    EXPECT_EQ(processor->bitmap.rowsWritten.load(), 0);
}

TEST_F(SpectrogramFixture, TurningReassignOnCommitsItsFirstRowHalfASpanLater) {
    processor->reassign = true;
    play(sine(500.0, 44100.0, 44100), sine(500.0, 44100.0, 44100));
    // 1024 samples over 73.5 samples a row: a half span of 14 rows.
    int frames = 0;
    ASSERT_TRUE(stepRow(&frames));
    // Reassignment can move energy to a row up to half a span away from its frame. The first row
    // is therefore final only once the frame 14 rows later has been analysed, which makes 15
    // frames.
    EXPECT_EQ(frames, 15);
}

TEST(SpectrogramProcessor, LevelEncodingCoversMinus180To12Decibels) {
    struct Case {
        float decibels;
        uint16_t level;
    };
    // The 192 dB range is spread over 0 to 65535 and clamped at both ends: -84 dB is the middle,
    // 32767.5, and rounds up to 32768.
    const Case cases[] = {{-600.0f, 0}, {-180.0f, 0}, {-84.0f, 32768}, {12.0f, 65535}, {40.0f, 65535}};
    for (const Case c : cases) EXPECT_EQ(SpectrogramProcessor::encodeLevel(c.decibels), c.level) << c.decibels;
}

TEST(SpectrogramProcessor, RoundsTheLengthToTheNearerPowerOfTwo) {
    struct Case {
        int requested, stored;
    };
    // The midpoint between two powers rounds up: 1536 gives 2048, while 1500 is closer to 1024.
    // The result stays within 2 to 65536.
    const Case cases[] = {{1, 2},       {3, 4},       {5, 4},       {6, 8},        {12, 16},
                          {1500, 1024}, {1536, 2048}, {65536, 65536}, {100000, 65536}};
    auto processor = std::make_unique<SpectrogramProcessor>();
    for (const Case c : cases) {
        processor->setFFTLength(c.requested);
        EXPECT_EQ(processor->getFFTLength(), c.stored) << c.requested;
    }
    processor->settingsChanged = false;
    processor->setFFTLength(65536);
    EXPECT_FALSE(processor->settingsChanged) << "the same length changes nothing";
    processor->setSampleRate(48000.0);
    EXPECT_TRUE(processor->settingsChanged);
}

TEST(SpectrogramProcessor, WithoutUsersAudioOnlyRewindsTheRings) {
    auto processor = std::make_unique<SpectrogramProcessor>();
    processor->appendAudio(viewOf(std::vector<float>(100, 0.5f)));
    // appendAudio stores samples regardless of users, while pushAudio looks for one first. With
    // none, it drops this block and the 100 samples already stored.
    processor->pushAudio(viewOf(std::vector<float>(100, 0.5f)));
    EXPECT_EQ(processor->rings[0]->written(), 0u);
    EXPECT_EQ(processor->rings[1]->written(), 0u);
}

// The worker writes rows on its own thread while the UI thread feeds,
// consumes and swaps buffers; users start and stop it.
TEST(SpectrogramProcessorConcurrent, UsersStartAndStopTheWorkerAroundBufferChanges) {
    auto processor = std::make_unique<SpectrogramProcessor>();
    std::vector<uint8_t> first(64 * 16 * 4), second(128 * 16 * 4);
    processor->setDataBuffer(first.data(), 64, 16);
    // Two users, so that the first removal can be seen to leave the worker running and the second
    // to stop it.
    processor->addUser();
    processor->addUser();
    EXPECT_TRUE(processor->worker.running());
    const std::vector<float> block = sine(440.0, 44100.0, 512);
    for (int i = 0; i < 200; ++i) {
        processor->pushAudio(viewOf(block));
        // Marks all finished rows as read, so that a full bitmap does not hold up the worker.
        processor->bitmap.rowsConsumed.store(processor->bitmap.rowsWritten.load(std::memory_order_acquire));
        if (i == 100) processor->setDataBuffer(second.data(), 128, 16);
        std::this_thread::yield();
    }
    EXPECT_TRUE(processor->worker.running()) << "a buffer change restarts a running worker";
    processor->removeUser();
    EXPECT_TRUE(processor->worker.running());
    processor->removeUser();
    EXPECT_FALSE(processor->worker.running());
}

} // namespace
} // namespace zr
