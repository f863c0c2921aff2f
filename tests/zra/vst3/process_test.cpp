/*
 * Tests audio processing through the plug-in's host interfaces: setup, parameter changes, notes
 * and the activation cycle. Each test loads the bundle, creates a hosted plug-in and feeds it
 * blocks whose output buffers the test owns and inspects. The calls follow the host's order of
 * setup, activation, processing and back, with some steps left out on purpose to see the block
 * silenced. One test renders the same notes through a directly driven instance and requires
 * identical samples.
 */
#include "test_host.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace zra::test {
namespace {

using namespace vst3;

// Stereo output buffers for one block and the process data pointing at them.
struct Block {
    std::vector<float> left, right;
    // These pointers, and data.outputs below, point into this same object. A copied Block would
    // still refer to the buffers and bus of the one it came from, so blocks are used where they
    // are built.
    float* channels[2];
    AudioBusBuffers bus{};
    ProcessData data{};

    // The vectors start at zero. A test for silence therefore has to fill the block first, or an
    // untouched buffer would pass.
    explicit Block(int32_t frames) : left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames)) {
        channels[0] = left.data();
        channels[1] = right.data();
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &bus;
    }
    void fill(float v) {
        std::fill(left.begin(), left.end(), v);
        std::fill(right.begin(), right.end(), v);
    }
    bool finite() const {
        for (size_t i = 0; i < left.size(); ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return false;
        return true;
    }
    bool silent() const {
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0.0f || right[i] != 0.0f) return false;
        return true;
    }
};

TEST(Vst3Processing, SetupOverRatesAndBlockSizes) {
    Bundle bundle;
    // Preparing is costly at high rates: each rate once, the block sizes spread over them.
    struct Case {
        double rate;
        int32_t maxBlock;
    };
    // The pairs include the smallest block of a single frame at both a low and the highest rate.
    const Case cases[] = {{44100.0, 1},   {48000.0, 4096},  {88200.0, 64},
                          {96000.0, 480}, {176400.0, 4096}, {192000.0, 1}};
    for (const auto [rate, maxBlock] : cases) {
        SCOPED_TRACE(::testing::Message() << rate << " Hz, " << maxBlock << " frames");
        HostedPlugin p(bundle);
        ASSERT_TRUE(p.ok());
        ASSERT_TRUE(p.setup(rate, maxBlock));
        // The tail is 12 seconds in frames at the current rate, such as 529200 at 44100 Hz, so it
        // must follow each new setup.
        EXPECT_EQ(p.processor->getTailSamples(), static_cast<uint32_t>(rate * 12.0));
        EventList events;
        events.noteOn(0, 60, 0.8f);
        Block block(maxBlock);
        block.data.inputEvents = &events;
        ASSERT_EQ(p.processor->process(block.data), result::kOk);
        EXPECT_TRUE(block.finite());
        // One frame too many: the block is silenced and not run.
        Block longer(maxBlock + 1);
        // Non-zero content proves that the plug-in wrote the silence itself. The call still
        // reports success, so the samples are the only sign of the refused block.
        longer.fill(1.0f);
        ASSERT_EQ(p.processor->process(longer.data), result::kOk);
        EXPECT_TRUE(longer.silent());
        // Processing is stopped before deactivation, the reverse of the order in which they are
        // started.
        EXPECT_EQ(p.processor->setProcessing(0), result::kOk);
        EXPECT_EQ(p.component->setActive(0), result::kOk);
    }
}

TEST(Vst3Processing, SampleSizesAndBadSetups) {
    Bundle bundle;
    HostedPlugin p(bundle);
    ASSERT_TRUE(p.ok());
    // Activated and called before any setup: the block is silenced, not run.
    EXPECT_EQ(p.component->setActive(1), result::kOk);
    Block early(64);
    early.fill(1.0f);
    EXPECT_EQ(p.processor->process(early.data), result::kOk);
    EXPECT_TRUE(early.silent());
    EXPECT_EQ(p.component->setActive(0), result::kOk);

    EXPECT_EQ(p.processor->canProcessSampleSize(kSample32), result::kOk);
    // The instrument renders in single precision only.
    EXPECT_EQ(p.processor->canProcessSampleSize(kSample64), result::kFalse);
    // A value that names no sample size is refused in the same way as the unsupported one.
    EXPECT_EQ(p.processor->canProcessSampleSize(7), result::kFalse);
    // The namespace is spelled out because the core has a ProcessSetup of its own, which the
    // direct rendering test below uses.
    vst3::ProcessSetup wide{0, kSample64, 512, 48000.0};
    EXPECT_EQ(p.processor->setupProcessing(wide), result::kFalse);
    // A maximum block of zero frames must be refused; which error code comes back is left open.
    vst3::ProcessSetup empty{0, kSample32, 0, 48000.0};
    EXPECT_NE(p.processor->setupProcessing(empty), result::kOk);
    EXPECT_EQ(p.processor->getLatencySamples(), 0u);
    void* req = nullptr;
    ASSERT_EQ(p.component->queryInterface(
                  reinterpret_cast<const char*>(iid::IProcessContextRequirements.bytes), &req),
              result::kOk);
    EXPECT_EQ(static_cast<IProcessContextRequirements*>(req)->getProcessContextRequirements(), 1244u);
    // The query above added a reference, which is given back here.
    static_cast<FUnknown*>(req)->release();
}

TEST(Vst3Processing, ParameterChangesTakeTheLastPointEvenWithoutAudio) {
    Bundle bundle;
    HostedPlugin p(bundle);
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p.setup(48000.0, 256));
    const ParamID id = pluginDescriptor().params[0].id;
    ParameterChanges changes;
    // Each point is an offset and a value. The last one counts, so 0.3 is expected below, not the
    // 0.9 on the way there.
    changes.add(id, {{0, 0.1}, {50, 0.9}, {100, 0.3}});
    changes.add(0x40000081, {{10, 0.75}});
    changes.add(0x7777, {{0, 0.5}}); // unknown: skipped
    changes.add(0x40000005, {});     // no points: skipped
    // A parameter flush: no samples and no buffers.
    ProcessData flush{};
    // A host may send changes with no audio to render. The counts and pointers are zero from the
    // initializer, so the shell must take the changes in without touching a buffer.
    flush.numSamples = 0;
    flush.inputParameterChanges = &changes;
    ASSERT_EQ(p.processor->process(flush), result::kOk);
    EXPECT_NEAR(p.controller->getParamNormalized(id), 0.3, 1e-6);
    EXPECT_DOUBLE_EQ(p.controller->getParamNormalized(0x40000081), 0.75);
    // An empty queue has no last point to read, so the parameter keeps its value of zero.
    EXPECT_DOUBLE_EQ(p.controller->getParamNormalized(0x40000005), 0.0);

    // Samples but no output buses: taken in, nothing rendered, no crash.
    ParameterChanges later;
    later.add(id, {{0, 0.6}});
    ProcessData bare{};
    // Unlike the flush there are frames to render, but numOutputs is zero and outputs is null, so
    // the missing buses must be noticed before anything is written.
    bare.numSamples = 64;
    bare.inputParameterChanges = &later;
    ASSERT_EQ(p.processor->process(bare), result::kOk);
    EXPECT_NEAR(p.controller->getParamNormalized(id), 0.6, 1e-6);

    // The program parameter through the audio thread.
    ParameterChanges program;
    program.add(0x3FFFFFFF, {{0, 1.0}});
    // The flush block is used again with only its changes replaced, so this too is a call without
    // samples.
    flush.inputParameterChanges = &program;
    ASSERT_EQ(p.processor->process(flush), result::kOk);
    EXPECT_DOUBLE_EQ(p.controller->getParamNormalized(0x3FFFFFFF), 1.0);
}

// The shell must hand notes to the instance exactly as a direct caller would.
TEST(Vst3Processing, NotesThroughTheHostEqualTheInstanceRenderedDirectly) {
    constexpr int32_t kFrames = 256;
    constexpr int kBlocks = 12;
    Bundle bundle;
    HostedPlugin p(bundle);
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p.setup(48000.0, kFrames));

    PluginInstance direct;
    // The second instance is built from the same descriptor and processor factory. Rate, block
    // size and stereo layout must match the hosted setup, or the samples would differ for reasons
    // other than the shell.
    const PluginEntry entry{&pluginDescriptor, &createProcessor};
    ASSERT_TRUE(direct.init(entry));
    zra::ProcessSetup s;
    s.sampleRate = 48000.0;
    s.maxBlockFrames = kFrames;
    s.mainOutputs = 2;
    s.outputLayout = layout::Stereo;
    ASSERT_TRUE(direct.prepare(s));
    direct.reset();

    struct Note {
        int block;
        int32_t offset;
        bool on;
        int pitch;
    };
    // The cases include the last frame of a block (255 of 256), the first frame, a note 67 held
    // across several blocks while 72 starts, and two note offs at the same offset.
    const Note notes[] = {{0, 10, true, 60},  {3, 100, false, 60}, {4, 0, true, 67},
                          {6, 255, true, 72}, {9, 17, false, 72},  {9, 17, false, 67}};
    double energy = 0.0;
    for (int b = 0; b < kBlocks; ++b) {
        EventList events;
        std::vector<NoteEvent> mine;
        for (const Note& n : notes) {
            if (n.block != b) continue;
            // Every note is written twice, once as a host event and once as the instance's own
            // event, with the same offset, pitch and velocity.
            NoteEvent e;
            e.sampleOffset = static_cast<uint32_t>(n.offset);
            e.number = static_cast<uint8_t>(n.pitch);
            if (n.on) {
                events.noteOn(n.offset, n.pitch, 0.8f);
                e.kind = NoteEvent::NoteOn;
                e.value = 0.8f;
            } else {
                events.noteOff(n.offset, n.pitch);
                e.kind = NoteEvent::NoteOff;
            }
            mine.push_back(e);
        }
        Block host(kFrames);
        host.data.inputEvents = &events;
        ASSERT_EQ(p.processor->process(host.data), result::kOk);

        std::vector<float> l(kFrames), r(kFrames);
        float* out[2] = {l.data(), r.data()};
        // No input, a default transport and no parameter changes, matching a host block that
        // carries only note events.
        direct.process(nullptr, out, kFrames, TransportInfo{}, mine.data(),
                       static_cast<unsigned>(mine.size()), nullptr, 0);
        for (int32_t i = 0; i < kFrames; ++i) {
            // The comparison is exact, without a tolerance, since both sides should run the same
            // arithmetic on the same input.
            ASSERT_EQ(host.left[i], l[i]) << "block " << b << " frame " << i;
            ASSERT_EQ(host.right[i], r[i]) << "block " << b << " frame " << i;
            // Two silent renderings would also be equal, so the left channel's energy is summed to
            // show that something was played.
            energy += double(l[i]) * l[i];
        }
        // The silence flags never claim silence over sound.
        if (host.bus.silenceFlags != 0) {
            // The flags hold one bit per channel, so 3 means both left and right are silent; a
            // flag for just one of them is not expected here.
            EXPECT_EQ(host.bus.silenceFlags, 3u);
            EXPECT_TRUE(host.silent());
        }
    }
    EXPECT_GT(energy, 0.0) << "the notes must sound";
}

TEST(Vst3Processing, ActivationAndProcessingCycles) {
    Bundle bundle;
    HostedPlugin p(bundle);
    ASSERT_TRUE(p.ok());
    for (int cycle = 0; cycle < 6; ++cycle) {
        // Block sizes run 64, 128, 256, 512, 64, 128 and the rate alternates between 96000 and
        // 44100, so each cycle differs from the one before in both.
        vst3::ProcessSetup s{0, kSample32, 64 << (cycle % 4), cycle % 2 ? 44100.0 : 96000.0};
        ASSERT_EQ(p.processor->setupProcessing(s), result::kOk);
        // Setup comes while the component is inactive, then activation, then processing. The end
        // of the loop undoes the last two in reverse, which leaves it inactive for the next setup.
        ASSERT_EQ(p.component->setActive(1), result::kOk);
        ASSERT_EQ(p.processor->setProcessing(1), result::kOk);
        EventList events;
        events.noteOn(3, 48 + cycle, 1.0f);
        Block block(s.maxSamplesPerBlock);
        block.data.inputEvents = &events;
        ASSERT_EQ(p.processor->process(block.data), result::kOk);
        EXPECT_TRUE(block.finite());
        ASSERT_EQ(p.processor->setProcessing(0), result::kOk);
        ASSERT_EQ(p.component->setActive(0), result::kOk);
    }
    // A terminated object answers without an instance and can start again.
    ASSERT_EQ(p.component->terminate(), result::kOk);
    Block block(64);
    // The call after terminate must still return success.
    EXPECT_EQ(p.processor->process(block.data), result::kOk);
    // The same object is initialized a second time, without a host context.
    ASSERT_EQ(p.component->initialize(nullptr), result::kOk);
}

} // namespace
} // namespace zra::test
