/*
 * Runs three threads against one plug-in object until the audio thread has rendered its 400
 * blocks. The audio thread feeds process() with parameter queues and notes, the editor thread
 * performs UI gestures on the same instance, and the test's own thread plays the host through
 * setParamNormalized and getParamNormalized. The atomic audioDone ends the other two loops. Since
 * the threads overwrite each other's values, the checks look at ranges and finite samples, not at
 * exact values.
 */
#include "test_host.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

namespace zra::test {
namespace {

using namespace vst3;

// Host edits from its UI thread, sample-accurate automation on the audio
// thread and editor gestures all at once on one plug-in object; every value
// must stay a valid normalized value and every block must render.
TEST(Vst3AutomationConcurrent, HostEditsAutomationAndEditorGesturesMeet) {
    Vst3Plugin plugin;
    ASSERT_EQ(plugin.initialize(nullptr), result::kOk);
    vst3::ProcessSetup setup{0, kSample32, 64, 48000.0};
    ASSERT_EQ(plugin.setupProcessing(setup), result::kOk);
    ASSERT_EQ(plugin.setActive(1), result::kOk);
    const PluginDescriptor& d = pluginDescriptor();
    const unsigned n = d.numParams;
    std::atomic<bool> audioDone{false};
    std::atomic<int> badBlocks{0};

    std::thread audio([&] {
        // Each thread owns a generator with a fixed seed, because std::mt19937 may not be shared
        // between threads without locking.
        std::mt19937 rng(1);
        std::vector<float> l(64), r(64);
        float* ch[2] = {l.data(), r.data()};
        AudioBusBuffers bus{};
        bus.numChannels = 2;
        bus.channelBuffers32 = ch;
        ParameterChanges changes;
        changes.queues.reserve(8);
        EventList events;
        events.events.reserve(4);
        for (int b = 0; b < 400; ++b) {
            changes.queues.clear();
            // Queue 0 targets one of the 130 controller parameters, the other three a random
            // descriptor parameter, so one block may draw the same id twice.
            for (int q = 0; q < 4; ++q)
                changes.add(q == 0 ? Vst3Plugin::kControllerBase + rng() % 130 : d.params[rng() % n].id,
                            {{static_cast<int32_t>(rng() % 64), (rng() % 1001) / 1000.0}});
            events.events.clear();
            // A note starts in blocks 0, 16, 32 and so on; block 48 plays pitch 40 + 48 % 40 = 48.
            if (b % 16 == 0) events.noteOn(static_cast<int32_t>(rng() % 64), 40 + b % 40, 0.9f);
            ProcessData data{};
            data.numSamples = 64;
            data.numOutputs = 1;
            data.outputs = &bus;
            data.inputParameterChanges = &changes;
            data.inputEvents = &events;
            plugin.process(data);
            for (int i = 0; i < 64; ++i)
                if (!std::isfinite(l[static_cast<size_t>(i)])) {
                    badBlocks.fetch_add(1);
                    // Leaving at the first bad sample counts a block at most once.
                    break;
                }
        }
        audioDone = true;
    });
    std::thread editor([&] {
        std::mt19937 rng(2);
        while (!audioDone) {
            const unsigned i = rng() % n;
            const ParamDef& p = d.params[i];
            plugin.instance.beginGestureFromUi(i);
            // Four edits share one gesture; rng() % 101 reaches both ends of the plain range.
            for (int k = 0; k < 4; ++k)
                plugin.instance.setParamFromUi(i, p.minValue +
                                                      (p.maxValue - p.minValue) * (rng() % 101) / 100.0f);
            plugin.instance.endGestureFromUi(i);
            plugin.instance.flushPendingEdits();
        }
    });
    std::mt19937 rng(3);
    while (!audioDone) {
        // Controller parameters too: the audio thread writes them from automation.
        const ParamID id =
            rng() % 4 == 0 ? Vst3Plugin::kControllerBase + rng() % 130 : d.params[rng() % n].id;
        plugin.setParamNormalized(id, (rng() % 1001) / 1000.0);
        // Another thread may have written this parameter since the call above, so v need not equal
        // the value just set.
        const double v = plugin.getParamNormalized(id);
        ASSERT_TRUE(v >= 0.0 && v <= 1.0) << v;
    }
    audio.join();
    editor.join();
    EXPECT_EQ(badBlocks.load(), 0);
    // With both threads joined, these reads see settled values.
    for (unsigned i = 0; i < n; ++i) {
        const double v = plugin.getParamNormalized(d.params[i].id);
        EXPECT_TRUE(v >= 0.0 && v <= 1.0) << d.params[i].name;
    }
    plugin.terminate();
}

} // namespace
} // namespace zra::test
