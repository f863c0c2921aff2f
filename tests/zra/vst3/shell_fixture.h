/*
 * Sets up a Vst3Plugin over a probe and points its one stereo output bus at two buffers the
 * fixture owns. A test edits test.descriptor if it needs to, calls start(), hangs events or
 * parameter changes on data and then calls process(). probe() goes through plugin, so it can't be
 * used before start().
 */
#pragma once

#include "zra/core/test_plugin.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zra::test {

// The shell over a probe processor that records what reaches it, set up for
// blocks of 64 stereo frames at 48 kHz.
class ShellFixture : public ::testing::Test {
protected:
    TestPlugin test;
    PluginEntry entry;
    std::unique_ptr<Vst3Plugin> plugin;
    std::vector<float> left = std::vector<float>(64), right = std::vector<float>(64);
    float* channels[2] = {left.data(), right.data()};
    vst3::AudioBusBuffers bus{};
    vst3::ProcessData data{};

    void start(int32_t sampleSize = vst3::kSample32) {
        entry = test.entry();
        plugin = std::make_unique<Vst3Plugin>(entry);
        ASSERT_EQ(plugin->initialize(nullptr), vst3::result::kOk);
        vst3::ProcessSetup s{0, sampleSize, 64, 48000.0};
        ASSERT_EQ(plugin->setupProcessing(s), vst3::result::kOk);
        ASSERT_EQ(plugin->setActive(1), vst3::result::kOk);
        bus.numChannels = 2;
        // A kSample64 test must put its own double buffers in channelBuffers64 before process().
        bus.channelBuffers32 = channels;
        data.symbolicSampleSize = sampleSize;
        data.numSamples = 64;
        data.numOutputs = 1;
        data.outputs = &bus;
    }
    ProbeProcessor& probe() { return *test.probe(plugin->instance); }
    void TearDown() override {
        if (plugin) plugin->terminate();
    }
};

} // namespace zra::test
