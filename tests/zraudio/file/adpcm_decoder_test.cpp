/*
 * Tests the Microsoft and IMA ADPCM decoders on small blocks built in memory. Each case passes a
 * format description and raw bytes to a decoder, which returns the number of frames and puts
 * interleaved floats into the output vector. The frame count must follow from the block layout,
 * the bytes present and an optional limit. Parameters that cannot describe a block give 0 and
 * leave the output as it was.
 */
#include "zraudio/file/adpcm_decoder.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using zr::AdpcmFormat;

AdpcmFormat msFormat(uint32_t channels, uint32_t blockAlign, uint32_t samplesPerBlock) {
    AdpcmFormat format;
    format.numChannels = channels;
    format.blockAlign = blockAlign;
    format.samplesPerBlock = samplesPerBlock;
    // The seven standard predictor pairs.
    format.coef1 = {256, 512, 0, 192, 240, 460, 392};
    // Entry i here pairs with entry i of coef1, so both lists must have the same length; a test
    // below shortens this one to have the format refused.
    format.coef2 = {0, -256, 0, 64, 0, -208, -232};
    return format;
}

// With samplesPerBlock left at 0 the decoder works out the frames from blockAlign: 256 bytes of
// mono are 4 header bytes and 63 words of 8 nibbles, 1 + 504 = 505 frames.
AdpcmFormat imaFormat(uint32_t channels, uint32_t blockAlign, uint32_t samplesPerBlock = 0) {
    AdpcmFormat format;
    format.numChannels = channels;
    format.blockAlign = blockAlign;
    format.samplesPerBlock = samplesPerBlock;
    return format;
}

TEST(AdpcmDecoder, FramesPerBlockFollowTheBlockLayouts) {
    struct Case {
        char const* what;
        bool ms;
        AdpcmFormat format;
        size_t bytes;
        int64_t maxFrames;
        int64_t frames;
    };
    // An MS block has 7 header bytes per channel, which already carry two frames; each further
    // byte holds two nibbles. Mono 256 gives 2 + 2 · 249 = 500, and a 7-byte remainder still adds
    // 2 frames while 6 bytes add none. IMA has 4 header bytes per channel and one frame in them:
    // stereo 2048 gives 1 + 8 · 255 = 2041. A maxFrames of 0 sets no limit; 1000 cuts 1500 down to
    // 1000.
    Case const cases[] = {
        {"ms mono 256/500", true, msFormat(1, 256, 500), 3 * 256, 0, 1500},
        {"ms stereo 512/500", true, msFormat(2, 512, 500), 2 * 512, 0, 1000},
        {"ms partial block with header", true, msFormat(1, 256, 500), 256 + 7, 0, 502},
        {"ms partial block without header", true, msFormat(1, 256, 500), 256 + 6, 0, 500},
        {"ms fact limit", true, msFormat(1, 256, 500), 3 * 256, 1000, 1000},
        {"ima stereo 2048", false, imaFormat(2, 2048), 2048, 0, 2041},
        {"ima mono 256 declared 505", false, imaFormat(1, 256, 505), 2 * 256, 0, 1010},
        {"ima fact limit", false, imaFormat(1, 256), 4 * 256, 600, 600},
        {"ms three channels", true, msFormat(3, 256, 500), 1024, 0, 0},
        {"ms one sample per block", true, msFormat(1, 256, 1), 1024, 0, 0},
        {"ms block below header", true, msFormat(2, 13, 500), 1024, 0, 0},
        {"ima block below header", false, imaFormat(2, 7), 1024, 0, 0},
        {"ima zero block", false, imaFormat(1, 0), 1024, 0, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> const data(c.bytes, 0x11);
        // The 42 is a marker: it must survive a refusal, and the size check after a success shows
        // that it was replaced and not appended to.
        std::vector<float> out = {42.0f};
        int64_t const frames = c.ms
                                   ? zr::decodeMsAdpcm(data.data(), data.size(), c.format, c.maxFrames, out)
                                   : zr::decodeImaAdpcm(data.data(), data.size(), c.format, c.maxFrames, out);
        EXPECT_EQ(frames, c.frames);
        if (c.frames == 0) {
            EXPECT_EQ(out, std::vector<float>{42.0f}); // unusable parameters leave out alone
        } else {
            EXPECT_EQ(out.size(), size_t(c.frames) * c.format.numChannels);
        }
    }
    AdpcmFormat noCoefficients = msFormat(1, 256, 500);
    // Seven first coefficients against six second ones: the decoder must refuse, as an index could
    // pick a pair with no second half.
    noCoefficients.coef2.pop_back();
    std::vector<float> out;
    std::vector<uint8_t> const data(256, 0);
    EXPECT_EQ(zr::decodeMsAdpcm(data.data(), data.size(), noCoefficients, 0, out), 0);
}

TEST(AdpcmDecoder, MsHeaderSamplesComeFirstAndPredictorIndexIsClamped) {
    // Mono block: predictor index 200 (beyond the table: last pair 392/-232),
    // delta 16, sample1 1000, sample2 -1000, then one byte of nibbles 0x00.
    std::vector<uint8_t> block = {200, 16, 0, 0xE8, 0x03, 0x18, 0xFC, 0x00};
    std::vector<float> out;
    int64_t const frames = zr::decodeMsAdpcm(block.data(), block.size(), msFormat(1, 8, 4), 0, out);
    ASSERT_EQ(frames, 4);
    // sample2 is the older of the two header samples, so it is output first although it is stored
    // last.
    EXPECT_EQ(out[0], -1000.0f / 32768.0f);
    EXPECT_EQ(out[1], 1000.0f / 32768.0f);
    // predictor = (1000 * 392 + -1000 * -232) >> 8 = 2437; nibble 0 adds nothing.
    EXPECT_EQ(out[2], 2437.0f / 32768.0f);
    // next: (2437 * 392 + 1000 * -232) >> 8 = 2825.
    EXPECT_EQ(out[3], 2825.0f / 32768.0f);
}

TEST(AdpcmDecoder, ImaNibblesFollowTheStepTableAndIndexIsClamped) {
    // Mono block: predictor 0, step index 200 (taken as 88, step 32767), then
    // one word whose first nibble is 7 (+step + step/2 + step/4 + step/8).
    std::vector<uint8_t> block = {0, 0, 200, 0, 0x07, 0x00, 0x00, 0x00};
    std::vector<float> out;
    int64_t const frames = zr::decodeImaAdpcm(block.data(), block.size(), imaFormat(1, 8), 0, out);
    // One frame comes from the header and eight from the nibbles of the single word.
    ASSERT_EQ(frames, 9);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 32767.0f / 32768.0f); // clamped at the top
    // Index 88 + 6 stays 88; nibble 0 then subtracts nothing but step/8 is added.
    EXPECT_EQ(out[2], 32767.0f / 32768.0f);
}

TEST(AdpcmDecoder, TruncatedLastBlockDecodesAsFarAsItsBytes) {
    std::vector<uint8_t> data(256 + 20, 0x35);
    std::vector<float> out;
    int64_t const frames = zr::decodeImaAdpcm(data.data(), data.size(), imaFormat(1, 256), 0, out);
    // One whole block (505 frames) and a partial one of 1 + 8 x 4 words.
    EXPECT_EQ(frames, 505 + 33);
    EXPECT_EQ(out.size(), size_t(frames));
}

// The block size is only a claim of the header: a huge one must not size the
// output beyond what the bytes present can decode to.
TEST(AdpcmDecoder, DeclaredBlockSizeBeyondTheDataSizesNothing) {
    struct Case {
        char const* what;
        bool ms;
        AdpcmFormat format;
        int64_t frames;
    };
    Case const cases[] = {
        {"ima mono, block of 4 GiB", false, imaFormat(1, 0xFFFFFFFF), 1 + 8 * 63},
        {"ima stereo, block of 2 GiB", false, imaFormat(2, 0x7FFFFFFF), 1 + 8 * 31},
        {"ms mono, block of 4 GiB", true, msFormat(1, 0xFFFFFFFF, 0xFFFFFFFF), 2 + 2 * 249},
        {"ms stereo, block of 4 GiB", true, msFormat(2, 0xFFFFFFFF, 0xFFFFFFFF), 2 + 242},
    };
    std::vector<uint8_t> const data(256, 0x35);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> out;
        int64_t const frames = c.ms ? zr::decodeMsAdpcm(data.data(), data.size(), c.format, 0, out)
                                    : zr::decodeImaAdpcm(data.data(), data.size(), c.format, 0, out);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(out.size(), size_t(frames) * c.format.numChannels);
        // Capacity is checked because an oversized reservation would not show in size(). At two
        // nibbles a byte the 256 bytes give at most 505 values here, well under the limit of 1024.
        EXPECT_LE(out.capacity(), 4 * data.size());
    }
}

} // namespace
