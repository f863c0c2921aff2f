/*
 * Checks that AudioFileSource and ResamplingAudioSource deliver the right frames at the right
 * positions, including at the end of the data, across a loop and after a seek. Most tests play a
 * ramp whose frame n holds n + 1, so an output value tells which source frame it came from and 0
 * can only be silence. The resampler pulls from an AudioFileSource that is declared before it and
 * so outlives it. Sound quality is judged separately, by comparing resampled sines with ideal
 * ones.
 */
#include "test_sources.h"
#include "zraudio/file/audio_file_source.h"
#include "zraudio/file/resampling_audio_source.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using zr::AudioFileSource;
using zr::BufferView;
using zr::ResamplingAudioSource;
using zr::test::memoryReader;
using zr::test::ramp;
using zr::test::StereoBlock;

TEST(AudioFileSource, BoundedSourcePlaysToItsEndThenSilence) {
    AudioFileSource source(memoryReader(ramp(1000)), true);
    EXPECT_FALSE(source.requiresBufferedReads());
    EXPECT_EQ(source.getTotalLength(), 1000);
    StereoBlock block(256);
    for (int b = 0; b < 3; ++b)
        source.getNextAudioBlock(block.view);
    // Three blocks cover frames 0 to 767, and frame 767 holds 768.
    EXPECT_EQ(block.left[255], 768.0f);
    // This block starts at frame 768, so 1000 - 768 = 232 frames carry data and the rest is
    // zeroed. The position still moves by the full 256, to 1024.
    source.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[231], 1000.0f); // 232 frames of data
    EXPECT_EQ(block.right[231], 1000.0f);
    EXPECT_EQ(block.left[232], 0.0f);
    EXPECT_EQ(source.getNextReadPosition(), 1024);
    // Starting beyond the end leaves the position where it is and marks the block as having no
    // data.
    source.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[0], 0.0f);
    EXPECT_FALSE(block.view.hasData);
    EXPECT_EQ(source.getNextReadPosition(), 1024);
    source.setNextReadPosition(-5);
    EXPECT_EQ(source.getNextReadPosition(), 0);
}

TEST(AudioFileSource, LoopingSourceWrapsWithoutGap) {
    AudioFileSource source(memoryReader(ramp(300)), true);
    source.setLooping(true);
    StereoBlock block(256);
    source.getNextAudioBlock(block.view);
    source.getNextAudioBlock(block.view);
    // Second block: source frames 256..299 then 0..211.
    EXPECT_EQ(block.left[43], 300.0f);
    EXPECT_EQ(block.left[44], 1.0f);
    EXPECT_EQ(block.left[255], 212.0f);
    // The position is kept inside the file: 512 - 300 = 212.
    EXPECT_EQ(source.getNextReadPosition(), 512 % 300);
}

TEST(AudioFileSource, EmptyReaderGivesSilence) {
    AudioFileSource source(new zr::MemoryAudioFileReader(nullptr), true);
    StereoBlock block(64);
    source.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[10], 0.0f);
    EXPECT_FALSE(block.view.hasData);
}

TEST(ResamplingAudioSource, RatioIsClampedAndUnityIsExact) {
    AudioFileSource input(memoryReader(ramp(4096)), true);
    ResamplingAudioSource resampler(&input, false, 2);
    resampler.setResamplingRatio(20);
    EXPECT_EQ(resampler.getResamplingRatio(), 8.0);
    resampler.setResamplingRatio(0.01);
    EXPECT_EQ(resampler.getResamplingRatio(), 0.0625);
    resampler.setResamplingRatio(1.0);
    // The ratio is set before prepareToPlay, here and in the other resampler tests.
    resampler.prepareToPlay(256, 48000);
    StereoBlock block(256);
    for (int b = 0; b < 3; ++b) {
        resampler.getNextAudioBlock(block.view);
        // At ratio 1 no value may be interpolated between two frames, and no frame lost or
        // repeated at a block border, hence the exact comparison.
        for (int k = 0; k < 256; ++k)
            ASSERT_EQ(block.left[size_t(k)], float(b * 256 + k + 1));
    }
}

TEST(ResamplingAudioSource, RatioTwoConsumesTwiceTheFrames) {
    AudioFileSource input(memoryReader(ramp(10000)), true);
    ResamplingAudioSource resampler(&input, false, 1);
    resampler.setResamplingRatio(2.0);
    resampler.prepareToPlay(256, 48000);
    StereoBlock block(256);
    resampler.getNextAudioBlock(block.view);
    // Measuring from the end of the first block keeps any extra frames read at the start out of
    // the count. The second block then takes 256 * 2 = 512.
    int64_t const afterFirst = input.getNextReadPosition();
    resampler.getNextAudioBlock(block.view);
    EXPECT_EQ(input.getNextReadPosition() - afterFirst, 512);
    // Output frame k of block 2 reads input frame 512 + 2k (values start at 1).
    EXPECT_EQ(block.left[10], float(512 + 20 + 1));
    EXPECT_EQ(block.right[10], block.left[10]); // mono input into both channels
    // Seeking has to drop frames held for interpolation as well, or the first output would not be
    // 1 again.
    resampler.setNextReadPosition(0);
    resampler.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[0], 1.0f);
}

// Signal-to-noise ratio of a resampled sine against the ideal sine.
double resampledSnrDb(double inRate, double outRate, double toneHz) {
    int const inputFrames = int(inRate);
    std::vector<float> sine(static_cast<size_t>(inputFrames));
    for (int i = 0; i < inputFrames; ++i)
        sine[size_t(i)] = float(std::sin(2 * M_PI * toneHz * i / inRate));
    AudioFileSource input(memoryReader(sine, 1, inRate), true);
    ResamplingAudioSource resampler(&input, false, 1);
    // The ratio is input frames per output frame: 48000 to 44100 gives about 1.088.
    resampler.setResamplingRatio(inRate / outRate);
    resampler.prepareToPlay(512, outRate);
    StereoBlock block(512);
    double signal = 0, noise = 0;
    int64_t k = 0;
    // One second of input exists and about 0.8 seconds are played, so the silence after the end
    // never enters the sums. At 44100 Hz that is 68 blocks.
    for (int b = 0; b < int(outRate * 0.8) / 512; ++b) {
        resampler.getNextAudioBlock(block.view);
        for (int i = 0; i < 512; ++i, ++k) {
            double const ideal = std::sin(2 * M_PI * toneHz * double(k) / outRate);
            signal += ideal * ideal;
            noise += (block.left[size_t(i)] - ideal) * (block.left[size_t(i)] - ideal);
        }
    }
    // The sums are powers, hence the factor 10 and not 20.
    return 10 * std::log10(signal / noise);
}

TEST(ResamplingAudioSource, LinearInterpolationKeepsSinesClean) {
    struct Case {
        double inRate, outRate, toneHz, minSnrDb;
    };
    // Linear interpolation's error grows with (tone / input rate)^2.
    Case const cases[] = {
        {48000, 44100, 1000, 50}, {44100, 48000, 1000, 50}, {44100, 96000, 440, 60},
        {96000, 44100, 5000, 35}, {22050, 48000, 2000, 30},
    };
    // The bounds follow that growth: 1000 / 48000 is about 0.021 and must reach 50 dB, while 2000
    // / 22050 is about 0.091 and need only reach 30 dB.
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inRate << " -> " << c.outRate << " at " << c.toneHz);
        EXPECT_GT(resampledSnrDb(c.inRate, c.outRate, c.toneHz), c.minSnrDb);
    }
}

} // namespace
