#include "test_host.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// What a host reads of the output's silence and of the bypass switch
// through the built bundles: the instrument's and the gain example's.

namespace zra::test {
namespace {

using namespace vst3;

constexpr int32_t kFrames = 256;
constexpr uint64_t kBothChannels = 3;
constexpr ParamID kGainId = 1;

// One stereo block: outputs, and inputs for an effect; the output's flags
// start as the opposite of what a right answer would be, so that only the
// plug-in's own answer passes.
struct StereoBlock {
    std::vector<float> in[2], out[2];
    float* ins[2];
    float* outs[2];
    AudioBusBuffers inBus{}, outBus{};
    ProcessData data{};

    explicit StereoBlock(bool withInput) {
        for (int c = 0; c < 2; ++c) {
            in[c].assign(kFrames, 0.0f);
            out[c].assign(kFrames, 0.5f); // stale samples the plug-in must write over
            ins[c] = in[c].data();
            outs[c] = out[c].data();
        }
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = ins;
        outBus.channelBuffers32 = outs;
        data.symbolicSampleSize = kSample32;
        data.numSamples = kFrames;
        data.numOutputs = 1;
        data.outputs = &outBus;
        if (withInput) {
            data.numInputs = 1;
            data.inputs = &inBus;
        }
    }
    void sine(int channel, float amplitude) {
        for (int32_t i = 0; i < kFrames; ++i)
            in[channel][size_t(i)] = amplitude * std::sin(0.05f * float(i));
    }
    bool silent(int channel) const {
        for (float v : out[channel])
            if (v != 0.0f) return false;
        return true;
    }
};

// The flags a block's output gets; each channel's flag must say whether
// the channel came out all zeros.
uint64_t flagsOf(HostedPlugin& p, StereoBlock& block, uint64_t preset) {
    block.outBus.silenceFlags = preset;
    if (p.processor->process(block.data) != result::kOk) return ~uint64_t{0};
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(((block.outBus.silenceFlags >> c) & 1) != 0, block.silent(c)) << "channel " << c;
    return block.outBus.silenceFlags;
}

TEST(Vst3SilenceFlags, TheGainExampleFlagsEachChannelThatIsSilent) {
    Bundle bundle(std::string(GAIN_VST3_BUNDLE));
    HostedPlugin p(bundle);
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p.setup(48000.0, kFrames));
    struct Case {
        const char* what;
        float left, right; // input amplitudes
        uint64_t flags;
    };
    // Sound after silence and silence after sound: the flags follow each block.
    const Case cases[] = {{"silent input", 0, 0, kBothChannels},
                          {"a tone on both", 0.5f, 0.25f, 0},
                          {"a tone on the right only", 0, 0.5f, 1},
                          {"a tone on the left only", 0.5f, 0, 2},
                          {"silent again", 0, 0, kBothChannels}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StereoBlock block(true);
        block.sine(0, c.left);
        block.sine(1, c.right);
        EXPECT_EQ(flagsOf(p, block, c.flags ^ kBothChannels), c.flags);
    }
}

// The instrument's circuits settle for a while after it starts, some way
// under -96 dB; once they rest it gives zeros, flagged, until a note comes.
TEST(Vst3SilenceFlags, TheInstrumentFlagsItsRestUntilANoteSounds) {
    Bundle bundle;
    HostedPlugin p(bundle);
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p.setup(48000.0, kFrames));
    constexpr int kTenSeconds = 10 * 48000 / kFrames;
    int flagged = 0;
    for (int b = 0; b < kTenSeconds && flagged < 4; ++b) {
        StereoBlock block(false);
        const uint64_t flags = flagsOf(p, block, 0);
        if (flags == kBothChannels)
            ++flagged;
        else
            ASSERT_EQ(flagged, 0) << "block " << b << " sounds after silent ones";
    }
    ASSERT_EQ(flagged, 4) << "the instrument never came to rest";
    for (int b = 0; b < 4; ++b) {
        StereoBlock block(false);
        EventList events;
        if (b == 0) events.noteOn(0, 60, 0.8f);
        block.data.inputEvents = &events;
        EXPECT_EQ(flagsOf(p, block, kBothChannels), 0u) << "block " << b << " of the note";
    }
}

// The gain's one bypass parameter as the host lists it, and what it does to
// the sound: the input comes out as it went in, whatever the gain.
TEST(Vst3GainBypass, TheHostFindsTheBypassAndItPassesTheInputThrough) {
    Bundle bundle(std::string(GAIN_VST3_BUNDLE));
    HostedPlugin p(bundle);
    ASSERT_TRUE(p.ok());
    std::vector<ParameterInfo> bypasses;
    for (int32_t i = 0; i < p.controller->getParameterCount(); ++i) {
        ParameterInfo info{};
        ASSERT_EQ(p.controller->getParameterInfo(i, info), result::kOk);
        if (info.flags & ParameterInfo::kIsBypass) bypasses.push_back(info);
    }
    ASSERT_EQ(bypasses.size(), 1u);
    const ParameterInfo& bypass = bypasses[0];
    EXPECT_EQ(narrow(bypass.title), "Bypass");
    EXPECT_EQ(bypass.stepCount, 1);
    EXPECT_EQ(bypass.defaultNormalizedValue, 0.0);
    EXPECT_NE(bypass.flags & ParameterInfo::kCanAutomate, 0);

    ASSERT_TRUE(p.setup(48000.0, kFrames));
    struct Case {
        const char* what;
        double bypassed;
        bool passedThrough;
    };
    // The gain at its lowest, -60 dB, all along.
    const Case cases[] = {{"on", 1.0, true}, {"off", 0.0, false}, {"on again", 1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StereoBlock block(true);
        block.sine(0, 0.5f);
        block.sine(1, -0.25f);
        ParameterChanges changes;
        changes.add(kGainId, {{0, 0.0}});
        changes.add(bypass.id, {{0, c.bypassed}});
        block.data.inputParameterChanges = &changes;
        ASSERT_EQ(p.processor->process(block.data), result::kOk);
        for (int ch = 0; ch < 2; ++ch) {
            const float scale = c.passedThrough ? 1.0f : 0.001f;
            for (size_t i = 0; i < size_t(kFrames); ++i)
                ASSERT_NEAR(block.out[ch][i], scale * block.in[ch][i], 1e-6f) << "channel " << ch << " frame " << i;
        }
        EXPECT_EQ(block.outBus.silenceFlags, 0u);
    }
}

} // namespace
} // namespace zra::test
