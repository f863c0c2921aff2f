/*
 * Checks how a SampleBuffer lays its channels out in one block of storage and when that block is
 * replaced. Each test shapes a buffer through allocData or copyFrom, then reads the channel
 * pointers, hasData and capacityBytes. Storage only grows: a smaller or refused shape keeps the
 * block, and channel pointers beyond the shape are null.
 */
#include "zradevice/sample_buffer.h"

#include <gtest/gtest.h>

namespace {

using zr::SampleBuffer;

TEST(SampleBuffer, AllocDataGrowsInStepsAndPointsChannelsFramesApart) {
    SampleBuffer<float> buffer;
    buffer.allocData(2, 10, false);
    EXPECT_TRUE(buffer.hasData); // first allocation without clear
    // Two channels of 10 floats need 80 bytes but 256 are reserved; the 100 floats below need 400
    // and get 512.
    EXPECT_EQ(buffer.capacityBytes(), 256u);
    EXPECT_EQ(buffer.channels[1], buffer.channels[0] + 10);
    buffer.channels[1][9] = 3.0f;

    buffer.allocData(1, 100, true);
    EXPECT_FALSE(buffer.hasData);
    EXPECT_EQ(buffer.capacityBytes(), 512u);
    EXPECT_EQ(buffer.channels[1], nullptr);
    // The 3.0f above was float 19 of the old block, so content carried over without clearing would
    // show at i = 19.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(buffer.channels[0][i], 0.0f);

    float* const before = buffer.data();
    buffer.allocData(2, 8, false); // smaller: the storage stays
    EXPECT_EQ(buffer.data(), before);
    EXPECT_EQ(buffer.capacityBytes(), 512u);
    buffer.channels[0][0] = 1.0f;
    buffer.hasData = true;
    buffer.allocData(2, 8, true); // same shape with clear only zeroes
    EXPECT_EQ(buffer.channels[0][0], 0.0f);
    EXPECT_FALSE(buffer.hasData);
    buffer.allocData(0, 8, true);
    EXPECT_EQ(buffer.channels[0], nullptr);
}

TEST(SampleBuffer, CopyFromFillsFurtherChannelsFromTheSources) {
    SampleBuffer<float> buffer;
    buffer.allocData(2, 4, true);
    float const mono[3] = {1, 2, 3};
    float const* sources[1] = {mono};
    buffer.copyFrom(sources, 1, 3, true);
    EXPECT_TRUE(buffer.hasData);
    EXPECT_EQ(buffer.numFrames, 3u);
    // The new frame count sets the spacing: channel 1 moves from offset 4 to offset 3.
    EXPECT_EQ(buffer.channels[1], buffer.channels[0] + 3);
    EXPECT_EQ(buffer.channels[1][2], 3.0f);
    float const other[3] = {7, 8, 9};
    float const* two[2] = {other, mono};
    // Only one source is announced, so with fill on, channel 1 would have started with 7.
    buffer.copyFrom(two, 1, 3, false);
    EXPECT_EQ(buffer.channels[0][0], 7.0f);
    EXPECT_EQ(buffer.channels[1][0], 1.0f); // left alone without fill
}


TEST(SampleBuffer, ShapeTooLargeToAddressLeavesAnEmptyBufferAndKeepsTheStorage) {
    // 0xFFFFFFFF x 0xFFFFFFFF floats wrap size_t; the old code allocated the
    // wrapped (small) size and then pointed channels and cleared past it.
    SampleBuffer<float> buffer;
    buffer.allocData(2, 64, true);
    float* const before = buffer.data();
    size_t const capacity = buffer.capacityBytes();
    buffer.allocData(0xFFFFFFFFu, 0xFFFFFFFFu, true);
    EXPECT_EQ(buffer.numChannels, 0u);
    EXPECT_EQ(buffer.numFrames, 0u);
    EXPECT_EQ(buffer.channels[0], nullptr);
    EXPECT_EQ(buffer.channels[1], nullptr);
    EXPECT_FALSE(buffer.hasData);
    EXPECT_EQ(buffer.data(), before);
    EXPECT_EQ(buffer.capacityBytes(), capacity);

    buffer.allocData(2, 64, false); // usable again at a sane shape
    ASSERT_NE(buffer.channels[1], nullptr);
    buffer.channels[1][63] = 1.0f;
    EXPECT_EQ(buffer.numFrames, 64u);
}

} // namespace
