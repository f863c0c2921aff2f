// The vectorised sample codecs against the scalar ones they replaced: the same
// bytes out of every float (NaN, infinities and out-of-range values included)
// and the same floats out of every byte pattern, for every stored form and
// channel layout.

#include "sample_codec_reference.h"
#include "zraudio/file/sample_codec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

using zr::BufferView;

struct Form {
    uint32_t bits;
    bool isFloat;
};

constexpr Form kForms[] = {{8, false}, {16, false}, {24, false}, {32, false}, {32, true}, {64, true}};

uint32_t sampleBytes(Form f) { return f.bits / 8; }

// A source of up to two planar channels; a null channel stands for a view
// that lacks it.
struct Planar {
    std::vector<float> left, right;
    BufferView<float const> view(uint32_t channels, bool withRight = true) const {
        BufferView<float const> v;
        v.channels[0] = left.data();
        v.channels[1] = withRight && channels > 1 ? right.data() : nullptr;
        v.numChannels = channels;
        v.numFrames = uint32_t(left.size());
        return v;
    }
};

// How the source view meets the file's channel count.
struct Layout {
    uint32_t viewChannels;
    bool withRight;
    uint32_t fileChannels;
};

constexpr Layout kEncodeLayouts[] = {
    {2, true, 2},  // the stereo path
    {1, true, 1},  // mono
    {1, true, 2},  // the file's second channel silent
    {2, false, 2}, // a stereo view missing its right channel
    {2, true, 3},  // more file channels than the view has
    {2, true, 6},
};

std::vector<uint8_t> encodeWith(bool reference, Planar const& src, Layout layout, Form form) {
    size_t const bytes = src.left.size() * layout.fileChannels * sampleBytes(form);
    // A marker byte shows any byte the encoder leaves unwritten or writes past the end.
    std::vector<uint8_t> out(bytes + 8, 0xA5);
    BufferView<float const> const view = src.view(layout.viewChannels, layout.withRight);
    if (reference)
        zr::test::reference::interleaveEncode(view, out.data(), layout.fileChannels, form.bits, form.isFloat);
    else
        zr::SampleEncoder::interleaveEncode<float>(view, out.data(), layout.fileChannels, form.bits, form.isFloat);
    return out;
}

void expectSameEncoding(Planar const& src, char const* what) {
    for (Form const form : kForms) {
        for (Layout const layout : kEncodeLayouts) {
            SCOPED_TRACE(testing::Message() << what << ", " << form.bits << (form.isFloat ? "-bit float" : "-bit")
                                            << ", view " << layout.viewChannels << (layout.withRight ? "" : " (no right)")
                                            << " into " << layout.fileChannels << " channels, "
                                            << src.left.size() << " frames");
            std::vector<uint8_t> const expected = encodeWith(true, src, layout, form);
            std::vector<uint8_t> const got = encodeWith(false, src, layout, form);
            ASSERT_EQ(got, expected);
        }
    }
}

float bitsToFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

// Values at every edge of the conversions: NaNs of both signs and several
// payloads, infinities, signed zeros, denormals, the clamp limits and their
// neighbours, and values whose scaled form lies on or next to a half code.
std::vector<float> edgeValues() {
    float const inf = std::numeric_limits<float>::infinity();
    std::vector<float> v = {
        bitsToFloat(0x7FC00000u), bitsToFloat(0xFFC00000u), bitsToFloat(0x7F800001u), bitsToFloat(0xFFFFFFFFu),
        bitsToFloat(0x7FC12345u), inf, -inf, 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1.0f, -1.0f,
        std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f), std::nextafter(-1.0f, -2.0f),
        std::nextafter(-1.0f, 0.0f), 1000.0f, -1000.0f, std::nextafter(1000.0f, 2000.0f),
        std::nextafter(-1000.0f, -2000.0f), 1e6f, -1e6f, 0.5f, -0.5f};
    for (double const top : {127.0, 32767.0, 8388607.0, 2147483647.0}) {
        for (double const code : {0.0, 1.0, 2.0, top / 2, top - 1}) {
            float const half = float((code + 0.5) / top);
            for (float const x : {half, std::nextafter(half, 0.0f), std::nextafter(half, 2.0f)}) {
                v.push_back(x);
                v.push_back(-x);
            }
        }
    }
    return v;
}

TEST(SampleEncoder, EdgeValuesGiveTheSameBytesAsTheScalarCodec) {
    std::vector<float> const edges = edgeValues();
    // Every edge value in both channels, against a different partner each time,
    // at an odd count so the block and vector tails are covered as well.
    Planar src;
    src.left = edges;
    src.right.assign(edges.rbegin(), edges.rend());
    expectSameEncoding(src, "edges");
}

// The bytes themselves for a few values, so that a fault shared with the
// reference cannot pass.
TEST(SampleEncoder, KnownValuesGiveKnownBytes) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Form form;
        float value;
        std::vector<uint8_t> bytes;
    };
    Case const cases[] = {
        {{8, false}, 1.0f, {0xFF}},
        {{8, false}, -1.0f, {0x01}},
        {{8, false}, nan, {0x80}},
        {{16, false}, 1.0f, {0xFF, 0x7F}},
        {{16, false}, -2.0f, {0x01, 0x80}},
        {{16, false}, float(1.6 / 32767), {0x02, 0x00}},
        {{16, false}, float(-1.6 / 32767), {0xFE, 0xFF}},
        {{16, false}, -nan, {0x00, 0x00}},
        {{24, false}, -1.0f, {0x01, 0x00, 0x80}},
        {{24, false}, std::numeric_limits<float>::infinity(), {0xFF, 0xFF, 0x7F}},
        {{32, false}, 1.0f, {0xFF, 0xFF, 0xFF, 0x7F}},
        {{32, false}, -1.0f, {0x01, 0x00, 0x00, 0x80}},
        {{32, true}, nan, {0, 0, 0, 0}},
        {{32, true}, 5000.0f, {0x00, 0x00, 0x7A, 0x44}},
        {{32, true}, -0.0f, {0, 0, 0, 0x80}},
        {{64, true}, -5000.0f, {0, 0, 0, 0, 0, 0x40, 0x8F, 0xC0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.form.bits << (c.form.isFloat ? "-bit float " : "-bit ") << c.value);
        Planar src;
        src.left = {c.value};
        std::vector<uint8_t> got = encodeWith(false, src, {1, true, 1}, c.form);
        got.resize(c.bytes.size());
        EXPECT_EQ(got, c.bytes);
    }
}

// Random floats: most in and around the full scale, some of any bit pattern.
std::vector<float> randomFloats(std::mt19937& random, size_t count) {
    std::uniform_real_distribution<float> near(-1.25f, 1.25f);
    std::uniform_int_distribution<uint32_t> anyBits;
    std::vector<float> v(count);
    for (float& x : v) x = random() % 8 == 0 ? bitsToFloat(anyBits(random)) : near(random);
    return v;
}

TEST(SampleEncoder, RandomBlocksGiveTheSameBytesAsTheScalarCodec) {
    std::mt19937 random(41);
    for (uint32_t const frames : {0u, 1u, 3u, 255u, 256u, 257u, 1000u, 4099u}) {
        Planar src;
        src.left = randomFloats(random, frames);
        src.right = randomFloats(random, frames);
        expectSameEncoding(src, "random");
    }
}

// Decoding: the file's channel count against the destination view.
struct DecodeLayout {
    uint32_t fileChannels;
    uint32_t viewChannels;
    bool withRight;
};

constexpr DecodeLayout kDecodeLayouts[] = {
    {2, 2, true},  // the stereo path
    {1, 1, true},  // mono
    {1, 2, true},  // the one file channel in both view channels
    {2, 1, true},  // the first of two
    {3, 2, true},  // the first two of three
    {2, 2, false}, // a view without its right channel
};

// Decodes into buffers prefilled with a marker, returning both channels and
// the markers around them. The channels start `shift` floats into their
// room, so that the vector paths meet every alignment of their stores.
std::vector<float> decodeWith(bool reference, std::vector<uint8_t> const& data, uint32_t frames,
                              DecodeLayout layout, Form form, uint32_t shift = 0) {
    constexpr uint32_t kRoom = 8;
    std::vector<float> out(2 * (size_t(frames) + kRoom), -7.0f);
    BufferView<float> view;
    view.channels[0] = out.data() + shift;
    view.channels[1] = layout.viewChannels > 1 && layout.withRight ? out.data() + frames + kRoom + shift : nullptr;
    view.numChannels = layout.viewChannels;
    view.numFrames = frames;
    if (reference)
        zr::test::reference::deinterleaveDecode(view, data.data(), layout.fileChannels, form.bits, form.isFloat);
    else
        zr::SampleDecoder::deinterleaveDecode(view, data.data(), layout.fileChannels, form.bits, form.isFloat);
    return out;
}

TEST(SampleDecoder, AnyBytesGiveTheSameFloatsAsTheScalarCodec) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (uint32_t const frames : {0u, 1u, 5u, 256u, 257u, 1000u}) {
        for (Form const form : kForms) {
            for (DecodeLayout const layout : kDecodeLayouts) {
                SCOPED_TRACE(testing::Message() << form.bits << (form.isFloat ? "-bit float" : "-bit") << ", "
                                                << layout.fileChannels << " file channels into "
                                                << layout.viewChannels << ", " << frames << " frames");
                // Exactly the frames' bytes, so a read past the end shows under the sanitizers.
                std::vector<uint8_t> data(size_t(frames) * layout.fileChannels * sampleBytes(form));
                for (uint8_t& b : data) b = uint8_t(byte(random));
                // The integer extremes and NaN patterns at the start.
                for (size_t i = 0; i < std::min<size_t>(data.size(), 8); ++i) data[i] = i % 2 ? 0x80 : 0xFF;
                for (uint32_t shift = 0; shift < 8; ++shift) {
                    SCOPED_TRACE(shift);
                    std::vector<float> const expected = decodeWith(true, data, frames, layout, form, shift);
                    std::vector<float> const got = decodeWith(false, data, frames, layout, form, shift);
                    ASSERT_EQ(got.size(), expected.size());
                    ASSERT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);
                }
            }
        }
    }
}

} // namespace
