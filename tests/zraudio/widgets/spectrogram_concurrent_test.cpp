#include "gpu_render_fixture.h"
#include "zra/core/audio_tap.h"
#include "zraudio/widgets/zr_spectrogram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

// The audio thread writes a tone into the tap, the spectrogram's worker
// turns what the UI thread feeds it into pixel rows, and the UI thread
// uploads and shows them, all at once.

namespace zr::test {
namespace {

constexpr unsigned kBlock = 256;
constexpr int kBlocks = 240;
constexpr double kRate = 44100.0, kToneHz = 1000.0;
// Samples a row at the default scroll time and 1024 points (a quarter frame).
constexpr int64_t kRowSamples = 256;
constexpr int64_t kMaxAhead = 4096;

class SpectrogramWidgetConcurrent : public GpuRenderFixture {};

TEST_F(SpectrogramWidgetConcurrent, AToneFromTheTapShowsAsTheBrightestRowAtItsFrequency) {
    auto tap = std::make_unique<AudioTap>();
    auto* view = addTested<ZRSpectrogram>({0, 0, kWidth, kHeight});
    view->setColormapIndex(19); // grey scale
    view->displayRange = 150.0;
    view->setAudioSource(tap.get());
    // The feed starts at the tap's newest frame on the widget's first frame
    // and never hands on what came before; the tone starts after it, so
    // that every block reaches the worker and the rows counted below follow
    // the frames written.
    runFrame();
    ASSERT_TRUE(view->feed.started) << "the widget reads the tap";
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> tone(kBlock);
        uint64_t frame = 0;
        for (int b = 0; b < kBlocks; ++b) {
            // Stay a few rows ahead of the worker, as a real-time stream
            // would: rows that lag too far are skipped.
            const auto& rows = view->processor.bitmap.rowsWritten;
            for (int spins = 0; spins < 10000000 && int64_t(frame) - kRowSamples * rows.load() > kMaxAhead; ++spins)
                std::this_thread::yield();
            for (unsigned i = 0; i < kBlock; ++i, ++frame)
                tone[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * kToneHz * double(frame) / kRate));
            const float* channels[2] = {tone.data(), tone.data()};
            tap->write(channels, 2, kBlock);
        }
        done.store(true);
    });
    // Bounded: the audio thread writes a fixed number of blocks.
    for (int frames = 0; frames < 100000; ++frames) {
        runFrame();
        if (done.load() && view->feed.readIndex == tap->putIndex() &&
            view->processor.bitmap.rowsConsumed.load() >= 100)
            break;
        std::this_thread::yield();
    }
    audio.join();
    ASSERT_GE(view->processor.bitmap.rowsConsumed.load(), 100) << "rows from the tone reached the widget";
    ASSERT_NE(view->postShader, ZRSpectrogram::kNone);
    view->resetCount = 3; // show up to the newest row
    render();
    const double octaves = std::log2(kRate / 2.0 / 100.0);
    const int toneRow = int(std::lround(kHeight * (1.0 - std::log2(kToneHz / 100.0) / octaves)));
    for (int x : {kWidth - 2, kWidth - 6}) {
        int brightest = 0;
        for (int y = 0; y < kHeight; ++y)
            if (picture.at(x, y)[1] > picture.at(x, brightest)[1]) brightest = y;
        EXPECT_NEAR(brightest, toneRow, 3) << "column " << x;
        EXPECT_GT(picture.at(x, brightest)[1], 100);
    }
    view->setAudioSource(nullptr);
}

} // namespace
} // namespace zr::test
