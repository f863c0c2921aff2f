#include "zraudio/widgets/zr_playback_meters.h"
#include "zraudio/widgets/zr_volume_meter.h"
#include "widget_fixture.h"
#include "zra/core/audio_tap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

// Levels measured from the audio thread's blocks reach the meters only on
// the UI thread: the audio thread writes the tap, the UI thread polls it
// once per frame (at most 1024 frames, never more than 8192 behind) and
// sets the meters' values.

namespace zr::test {
namespace {

constexpr unsigned kBlock = 256;
constexpr int kBlocks = 400;
constexpr float kAmplitude = 0.5f;

// What an owner does each UI frame: the peak of the newest frames of the
// tap, in dB.
class TapLevelReader {
public:
    explicit TapLevelReader(const AudioTap& tap) : tap(tap) {}
    // False when nothing new arrived.
    bool poll(float& dB) {
        const uint64_t put = tap.putIndex();
        if (put == readTo) return false;
        readTo = std::max(readTo, put > 8192 ? put - 8192 : 0);
        const uint64_t count = std::min<uint64_t>(put - readTo, 1024);
        const uint64_t start = put - count;
        chunk.resize(count);
        tap.read(0, chunk.data(), start, count);
        float peak = 0.0f;
        for (float s : chunk)
            peak = std::max(peak, std::fabs(s));
        readTo = put;
        dB = peak > 0.0f ? 20.0f * std::log10(peak) : -145.0f;
        return true;
    }

private:
    const AudioTap& tap;
    uint64_t readTo = 0;
    std::vector<float> chunk;
};

class MeterTapConcurrent : public WidgetFixture {};

TEST_F(MeterTapConcurrent, LevelsCrossToTheUIThreadThroughTheTap) {
    auto tap = std::make_unique<AudioTap>();
    ZRHorizontalPlaybackMeter hmeter;
    ZRVolumeMeter vmeter;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        for (int b = 0; b < kBlocks; ++b) {
            for (unsigned i = 0; i < kBlock; ++i)
                left[i] = right[i] = (i % 2 != 0 ? -kAmplitude : kAmplitude) * (b == kBlocks - 1 ? 1.0f : 0.25f);
            const float* channels[2] = {left.data(), right.data()};
            tap->write(channels, 2, kBlock);
            std::this_thread::yield();
        }
        done.store(true, std::memory_order_release);
    });
    TapLevelReader reader(*tap);
    int frames = 0;
    // Bounded: the audio thread writes a fixed number of blocks.
    for (int spins = 0; spins < 10000000; ++spins) {
        const bool finished = done.load(std::memory_order_acquire);
        float dB = 0;
        if (reader.poll(dB)) {
            hmeter.setValueDouble(dB);
            vmeter.setValueDouble(dB);
            ++frames;
        }
        if (finished && tap->putIndex() == uint64_t(kBlocks) * kBlock) {
            if (reader.poll(dB)) {
                hmeter.setValueDouble(dB);
                vmeter.setValueDouble(dB);
            }
            break;
        }
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT(frames, 0);
    const float expected = 20.0f * std::log10(kAmplitude);
    EXPECT_NEAR(hmeter.getValueDouble(), expected, 1e-3) << "the last block's peak";
    EXPECT_NEAR(vmeter.getValueDouble(), expected, 1e-3);
    EXPECT_NEAR(hmeter.meter().getPeakHold(), expected, 1e-3);
}

} // namespace
} // namespace zr::test
