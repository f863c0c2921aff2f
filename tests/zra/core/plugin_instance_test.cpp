/*
 * Drives a PluginInstance through init, prepare, process, reset and shutdown and checks what each
 * step leaves behind. A test changes the descriptor or parameters of a TestPlugin first and makes
 * the instance afterwards, because init works from those values. makeInstance(false) gives an
 * initialised instance that is not yet prepared, while makeInstance(true, n) also prepares it for
 * blocks of n frames. The probe processor counts the calls that reach it, so a test can compare
 * the instance's fields with what the processor was told. The registry of file systems is shared
 * by the whole process, so the test that counts its entries empties it first.
 */
#include "engine/orvane_dsp.h"
#include "test_plugin.h"
#include "zr/file/memory_file_system.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/audio_workgroup.h"
#include "zra/core/param_group.h"
#include "zra/core/plugin_vfs.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace zra::test {
namespace {

TEST(PluginInstance, InitRefusesDescriptorsOutsideTheLimits) {
    // Both tables are static so that the lambdas below can name them without a capture. A lambda
    // with a capture would not convert to the plain function pointer in Case.
    static const MainLayoutPair badLayout[] = {{layout::Stereo, layout::Stereo}};
    static const ParamGroup selfParent[] = {{1, 0, "Loop"}};
    struct Case {
        const char* name;
        void (*change)(PluginDescriptor&);
    };
    const Case cases[] = {
        {"17 main outputs", [](PluginDescriptor& d) { d.mainOutputs = 17; }},
        {"17 main inputs", [](PluginDescriptor& d) { d.mainInputs = 17; }},
        {"17 aux output buses", [](PluginDescriptor& d) { d.auxOutputBuses = 17; }},
        {"17 sidechain channels", [](PluginDescriptor& d) { d.sidechainChannels = 17; }},
        {"5 aux input buses", [](PluginDescriptor& d) { d.auxInputBuses = 5; }},
        {"layout disagreeing with the inputs",
         [](PluginDescriptor& d) {
             d.numMainLayouts = 1;
             d.mainLayouts = badLayout;
         }},
        {"group that is its own parent",
         [](PluginDescriptor& d) {
             d.numGroups = 1;
             d.groups = selfParent;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh plugin for each case keeps the changes apart, so a refusal can come only from
        // the one change under test.
        TestPlugin plugin;
        c.change(plugin.descriptor);
        PluginInstance instance;
        EXPECT_FALSE(instance.init(plugin.entry()));
        EXPECT_EQ(instance.processor, nullptr);
        // A failed init must still be followed safely by shutdown, which drops the descriptor
        // pointer even though no processor exists.
        instance.shutdown();
        EXPECT_EQ(instance.descriptor, nullptr);
    }
    // The limits are inclusive: 16 main outputs and 4 aux input buses pass together, where 17 and
    // 5 were refused above.
    TestPlugin plugin;
    plugin.descriptor.mainOutputs = 16;
    plugin.descriptor.auxInputBuses = 4;
    PluginInstance instance;
    EXPECT_TRUE(instance.init(plugin.entry()));
}

TEST(PluginInstance, InitFailsWithoutAProcessorAndShutdownReleasesThePartialInstance) {
    TestPlugin plugin;
    // These three settings ask for the MIDI input, the MIDI output and the tap, so that init has
    // something to allocate before the factory fails.
    plugin.descriptor.rawMidi = 1;
    plugin.descriptor.emitsNoteEvents = 1;
    plugin.descriptor.tapSource = 2;
    plugin.factoryFails = true;
    PluginInstance instance;
    const PluginEntry entry = plugin.entry();
    EXPECT_FALSE(instance.init(entry));
    // A MIDI input that is still there after the failure shows that init builds its buffers before
    // it asks for the processor. The caller therefore has to call shutdown after a failed init
    // too.
    EXPECT_NE(instance.midiIn, nullptr);
    instance.shutdown();
    EXPECT_EQ(instance.midiIn, nullptr);
    EXPECT_EQ(instance.midiOut, nullptr);
    EXPECT_EQ(instance.tap, nullptr);
    EXPECT_EQ(instance.prepared, 0);
    instance.shutdown(); // harmless twice
}

TEST(PluginInstance, InitProvidesAFileSystemOnlyWhenNoneIsRegistered) {
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    // Instances made by earlier tests in the same process may have left a file system registered,
    // which would make the count below meaningless.
    vfs.deleteAllFileSystems();
    TestPlugin plugin;
    {
        PluginInstance first;
        ASSERT_TRUE(first.init(plugin.entry()));
        // The second init runs while the first instance is alive and must find the file system
        // already registered, so the count stays at 1 instead of reaching 2.
        PluginInstance second;
        ASSERT_TRUE(second.init(plugin.entry()));
    }
    // One platform file system over the working directory, kept after the
    // instances are gone.
    ASSERT_EQ(vfs.getFileSystems().size(), 1u);
    const zr::VirtualFileSystem::FileSystemEntry entry = vfs.getFileSystems()[0];
    EXPECT_EQ(entry.id, zr::VirtualFileSystem::kPlatformId);
    EXPECT_EQ(static_cast<zr::PlatformFileSystem*>(entry.fileSystem)->root().view(), "./");

    // Released on request (as at unload or exit), and only while it is still registered.
    releaseFallbackFileSystem();
    EXPECT_TRUE(vfs.getFileSystems().empty());
    {
        // After a release the fallback is not gone for good: the next init finds an empty registry
        // and registers a new one.
        PluginInstance again;
        ASSERT_TRUE(again.init(plugin.entry()));
    }
    ASSERT_EQ(vfs.getFileSystems().size(), 1u);
    vfs.deleteAllFileSystems();
    releaseFallbackFileSystem(); // already deleted by its owner: nothing left to free
    // The registry owns the file system from registration on, so the test has no delete of its
    // own; deleteAllFileSystems at the end frees it.
    auto* memory = new zr::MemoryFileSystem;
    vfs.registerFileSystem(memory, zr::VirtualFileSystem::kMemoryId);
    PluginInstance instance;
    ASSERT_TRUE(instance.init(plugin.entry()));
    ASSERT_EQ(vfs.getFileSystems().size(), 1u);
    EXPECT_EQ(vfs.getFileSystems()[0].fileSystem, memory);
    vfs.deleteAllFileSystems();
}

TEST(PluginInstance, InitialPresetSelection) {
    struct Case {
        const char* name;
        // A value of -2 leaves the choice to init, which takes the descriptor's default row if
        // there is one and otherwise looks for a preset named init. -1 applies no preset, and 0 or
        // more names a row.
        int32_t initialPreset;
        int16_t defaultPreset;
        const char* row2Name;
        float expected; // value of parameter 0 afterwards
        int32_t presetRow;
    };
    // Row n of the test presets sets parameter 0 to (n + 1) / 10, so 0.3 means row 2 was applied
    // and 0.5 means the parameter kept its default. With -2 and default row 1 the result is 0.2,
    // although row 2 is named INIT: the descriptor wins over the name. With -1 even a default row
    // of 1 is ignored.
    const Case cases[] = {
        {"preset named init in capitals", -2, -1, "INIT", 0.3f, 2},
        {"init spelled longer is not init", -2, -1, "Initial", 0.5f, -1},
        {"no init preset keeps the defaults", -2, -1, "Soft", 0.5f, -1},
        {"descriptor's default row", -2, 1, "INIT", 0.2f, 1},
        {"explicit row", 3, -1, "INIT", 0.4f, 3},
        {"none requested", -1, 1, "INIT", 0.5f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlugin plugin;
        plugin.descriptor.defaultPreset = c.defaultPreset;
        plugin.presets[2].name = c.row2Name;
        PluginInstance instance;
        // Has to be set before init, since init itself applies the starting preset.
        instance.initialPreset = c.initialPreset;
        ASSERT_TRUE(instance.init(plugin.entry()));
        EXPECT_FLOAT_EQ(instance.params.plainValue(0), c.expected);
        EXPECT_EQ(instance.presetRow, c.presetRow);
        // Initialisation applies values only: no patch-load notification.
        EXPECT_EQ(instance.patchLoadCount, 0);
        EXPECT_EQ(plugin.probe(instance)->patchLoadedCount, 0);
        EXPECT_EQ(plugin.probe(instance)->attachedCount, 1);
    }
}

TEST(PluginInstance, InitBuildsTheContextFromTheDescriptor) {
    TestPlugin plugin;
    // Two parameters carry the bypass flag on purpose; the later one, index 3, is the one that the
    // instance and the context report.
    plugin.params[1].flags |= ParamDef::kBypass;
    plugin.params[3].flags |= ParamDef::kBypass;
    // Too many CV inputs are cut to 128 and init still succeeds, unlike too many main outputs,
    // which make it fail.
    plugin.descriptor.numCvInputs = 200;
    plugin.descriptor.numCvOutputs = 3;
    plugin.descriptor.sidechainChannels = 2;
    plugin.descriptor.auxInputBuses = 1;
    plugin.descriptor.rawMidi = 1;
    auto instance = plugin.makeInstance(false);
    ASSERT_TRUE(instance);
    const ProcessContext& c = instance->context;
    EXPECT_EQ(instance->bypassParam, 3);
    EXPECT_EQ(c.bypassParam, 3);
    EXPECT_EQ(c.numParams, 4u);
    EXPECT_EQ(c.numCvIn, 128);
    EXPECT_EQ(c.numCvOut, 3);
    EXPECT_EQ(c.numSidechain, 2);
    EXPECT_EQ(c.numAuxIn, 1);
    EXPECT_EQ(c.params, &instance->params);
    EXPECT_EQ(c.outEvents, nullptr); // no note output declared
    EXPECT_NE(instance->midiIn, nullptr);
    EXPECT_EQ(instance->midiOut, nullptr);
    EXPECT_EQ(instance->tap, nullptr);
    // Bindings are never null while a descriptor is set, even before prepare.
    EXPECT_NE(instance->sidechain[0], nullptr);
    EXPECT_NE(instance->auxIn[1], nullptr);
    // Index 127 is the last CV input left after 200 was cut to 128.
    EXPECT_NE(instance->cvIn[127], nullptr);
    EXPECT_NE(instance->cvOut[2], nullptr);
    // -1 stands for a parameter that has no controller mapped to it.
    EXPECT_EQ(instance->ccForParam(0), -1);
}

TEST(PluginInstance, PrepareComputesSmoothingAndReportsEveryParameter) {
    TestPlugin plugin;
    plugin.params[0].smoothMs = 20.0f;
    plugin.params[2].minValue = -4.0f;
    plugin.params[2].maxValue = 4.0f;
    plugin.params[2].defaultValue = 1.0f;
    auto instance = plugin.makeInstance(false);
    ASSERT_TRUE(instance);
    // Set before prepare, so the first report to the processor must carry 0.75 for this parameter
    // and not its default.
    instance->setParamFromHost(1, 0.75f);
    ProcessSetup s = plugin.setup;
    s.maxBlockFrames = 32;
    instance->prepare(s);
    ProbeProcessor* probe = plugin.probe(*instance);
    // The rate is the share of the way covered per sample: 20 ms at 48000 Hz are 960 samples,
    // which gives 1/960. Parameter 1 was given no smoothing time here and has a rate of 0.
    EXPECT_NEAR(instance->smoothing[0].rate, 1.0 / (20.0 * 0.001 * 48000.0), 1e-9);
    EXPECT_EQ(instance->smoothing[1].rate, 0.0f);
    // The epsilon grows with the parameter's range: from -4 to 4 is 8, and a millionth of that is
    // 8e-6.
    EXPECT_FLOAT_EQ(instance->smoothing[2].epsilon, 8e-6f);
    using Changes = std::vector<std::pair<unsigned, float>>;
    EXPECT_EQ(probe->changes(), (Changes{{0, 0.5f}, {1, 0.75f}, {2, 1.0f}, {3, 0.5f}}));
    EXPECT_EQ(instance->smoothing[1].current, 0.75f);
    EXPECT_EQ(instance->prepared, 1);
    EXPECT_EQ(instance->setup.outputLayout, layout::Stereo);

    s.maxBlockFrames = 512;
    instance->prepare(s);
    EXPECT_EQ(probe->prepareCount, 2);
    EXPECT_EQ(probe->lastSetup.maxBlockFrames, 512u);
    // Still four entries after the second prepare, not eight.
    EXPECT_EQ(probe->changes().size(), 4u);
}

TEST(PluginInstance, SecondPrepareReplacesTheBlockBuffers) {
    TestPlugin plugin;
    plugin.descriptor.sidechainChannels = 1;
    plugin.descriptor.numCvInputs = 1;
    plugin.descriptor.numCvOutputs = 2;
    auto instance = plugin.makeInstance(true, 16);
    EXPECT_EQ(instance->silence.size(), 16u);
    // One block for each CV output lies in a single buffer: 2 outputs of 16 frames make 32 values.
    EXPECT_EQ(instance->cvOutBuffer.size(), 32u);
    ProcessSetup s = plugin.setup;
    s.maxBlockFrames = 1024;
    instance->prepare(s);
    EXPECT_EQ(instance->silence.size(), 1024u);
    EXPECT_EQ(instance->silentCv.size(), 1024u);
    EXPECT_EQ(instance->cvOutBuffer.size(), 2048u);
    // Growing the vectors can move their storage, so prepare has to bind the pointers again. A
    // pointer kept from the 16-frame buffers would dangle.
    EXPECT_EQ(instance->sidechain[0], instance->silence.data());
    // The second CV output starts one whole block into the shared buffer, at the new block size of
    // 1024.
    EXPECT_EQ(instance->cvOut[1], instance->cvOutBuffer.data() + 1024);
}

TEST(PluginInstance, WideBuffersExistOnlyForAHostThatCallsTheWidePath) {
    TestPlugin plugin;
    plugin.descriptor.mainInputs = 1;
    plugin.descriptor.sidechainChannels = 1;
    plugin.descriptor.auxInputBuses = 1;
    plugin.descriptor.tapSource = 2;
    auto instance = plugin.makeInstance(true, 32);
    // The instance was prepared for single precision, so neither of the 64-bit helpers takes up
    // memory.
    EXPECT_TRUE(instance->silence64.empty());
    EXPECT_TRUE(instance->tapConversion.empty());

    ProcessSetup s = plugin.setup;
    s.maxBlockFrames = 32;
    s.doublePrecision = 1;
    instance->prepare(s);
    EXPECT_EQ(instance->silence64.size(), 32u);
    // The main input is mono and the output stereo, so the wider side has 2 channels of 32 frames,
    // hence 64.
    EXPECT_EQ(instance->tapConversion.size(), 64u); // one block per channel of the wider side
    EXPECT_EQ(instance->sidechain64[0], instance->silence64.data());
    EXPECT_EQ(instance->auxIn64[1], instance->silence64.data());

    // Going back to single precision must give the memory up again, not just leave it unused.
    s.doublePrecision = 0;
    instance->prepare(s);
    EXPECT_TRUE(instance->silence64.empty());
    EXPECT_TRUE(instance->tapConversion.empty());

    // Without side inputs or a tap the wide path needs no buffers of its own.
    TestPlugin bare;
    bare.setup.doublePrecision = 1;
    auto plain = bare.makeInstance(true, 32);
    EXPECT_TRUE(plain->silence64.empty());
    EXPECT_TRUE(plain->tapConversion.empty());
}

// A processor without a 64-bit path would only ever render silence for a host
// that calls the wide path: such a setup is refused and changes nothing.
TEST(PluginInstance, WideSetupIsRefusedForAProcessorWithoutAWidePath) {
    static PluginEntry entry;
    entry.descriptor = &pluginDescriptor;
    entry.createProcessor = []() -> Processor* { return new orvane::OrvaneDSP; };
    PluginInstance instance;
    ASSERT_TRUE(instance.init(entry));
    ASSERT_FALSE(instance.processor->supportsDoublePrecision());
    ProcessSetup s;
    s.sampleRate = 48000.0;
    s.maxBlockFrames = 64;
    s.mainOutputs = 2;
    s.doublePrecision = 1;
    EXPECT_FALSE(instance.prepare(s));
    EXPECT_EQ(instance.prepared, 0);

    s.doublePrecision = 0;
    ASSERT_TRUE(instance.prepare(s));
    // The refused setup also differs in block size, so a prepare that stored some fields before
    // refusing would show up as 128 in the check below.
    s.doublePrecision = 1;
    s.maxBlockFrames = 128;
    EXPECT_FALSE(instance.prepare(s));
    EXPECT_EQ(instance.prepared, 1);
    EXPECT_EQ(instance.setup.doublePrecision, 0);
    EXPECT_EQ(instance.setup.maxBlockFrames, 64u);
    // The wide path of the instance as it stands answers with silence.
    std::vector<double> l(64, 7.0), r(64, 7.0);
    double* out[2] = {l.data(), r.data()};
    instance.process64(nullptr, out, 64, TransportInfo{}, nullptr, 0, nullptr, 0);
    EXPECT_EQ(l, std::vector<double>(64, 0.0));

    TestPlugin wide; // the probe renders both widths
    wide.setup.doublePrecision = 1;
    auto probeInstance = wide.makeInstance(false);
    EXPECT_TRUE(probeInstance->prepare(wide.setup));
    EXPECT_EQ(probeInstance->prepared, 1);
}

TEST(PluginInstance, ResetRestartsSmoothingWithoutReportingAgain) {
    TestPlugin plugin;
    plugin.params[0].smoothMs = 10.0f;
    auto instance = plugin.makeInstance();
    ProbeProcessor* probe = plugin.probe(*instance);
    // Taken after makeInstance, whose prepare has already reported the parameters once.
    const unsigned reported = probe->paramChangeCount;
    instance->setParamFromHost(0, 0.9f);
    // Puts the smoother away from both the old and the new value, so that reset has to jump:
    // current goes from 0.1 straight to the 0.9 set by the host.
    instance->smoothing[0].current = 0.1f;
    instance->reset();
    EXPECT_EQ(instance->smoothing[0].current, 0.9f);
    EXPECT_EQ(instance->smoothing[0].target, 0.9f);
    EXPECT_EQ(instance->lastSeen[0], 0.9f);
    // reset moves the smoother and lastSeen but tells the processor about no parameter, although
    // the value has changed since prepare.
    EXPECT_EQ(probe->paramChangeCount, reported);
    EXPECT_EQ(probe->resetCount, 1);
}

TEST(PluginInstance, PrepareAndResetWakeAnIdleInstrument) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(true, 8);
    ProbeProcessor* probe = plugin.probe(*instance);
    probe->reportSilent = 1;
    float left[8], right[8];
    float* out[2] = {left, right};
    // The same transport goes into each block. A change between blocks could be a reason to wake
    // of its own and would blur what reset and prepare do.
    TransportInfo playing;
    playing.playing = 1;
    auto block = [&] { instance->process(nullptr, out, 8, playing, nullptr, 0, nullptr, 0); };
    block();
    block();
    // The first block runs and reports silence, so the second is skipped: one call to the
    // processor and one slept block.
    EXPECT_EQ(probe->processCount, 1);
    EXPECT_EQ(instance->sleptBlocks.load(), 1u);

    // reset: the processor runs again on the next block, the transport
    // memory is kept.
    instance->reset();
    block();
    // One call more for the block after reset; the probe is silent again, so the block after that
    // is skipped and the count stays at 2.
    EXPECT_EQ(probe->processCount, 2);
    block();
    EXPECT_EQ(probe->processCount, 2);

    // prepare: the sleep count and the transport memory start over and the
    // processor runs on the next block.
    void* wg = audioWorkgroupCreate(0, 1);
    instance->setAudioWorkgroup(wg);
    block(); // announces the workgroup and wakes nothing else
    const int announced = probe->workgroupCalls;
    ProcessSetup s = plugin.setup;
    s.maxBlockFrames = 8;
    instance->prepare(s);
    EXPECT_EQ(instance->sleptBlocks.load(), 0u);
    // The blocks above left playing at 1 here, so 0 shows that prepare cleared the remembered
    // transport.
    EXPECT_EQ(instance->lastTransport.playing, 0);
    EXPECT_EQ(instance->lastFrames, 0u);
    EXPECT_EQ(instance->workgroupChanged, 1); // a kept workgroup is announced again
    const int before = probe->processCount;
    block();
    EXPECT_EQ(probe->processCount, before + 1);
    EXPECT_EQ(probe->workgroupCalls, announced + 1);
    // The instance gives its reference back first, then the test releases the one it got from
    // audioWorkgroupCreate.
    instance->shutdown();
    audioWorkgroupRelease(wg);
}

TEST(PluginInstance, WorkgroupIsRetainedAndAnnouncedOnTheNextBlock) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(true, 8);
    void* wg = audioWorkgroupCreate(0, 2);
    instance->setAudioWorkgroup(wg);
    instance->setAudioWorkgroup(wg);
    // One reference belongs to the test and one to the instance. Setting the same workgroup a
    // second time must not add a third, or it would never be freed.
    EXPECT_EQ(static_cast<AudioWorkgroup*>(wg)->refCount.load(), 2);
    float left[8], right[8];
    float* out[2] = {left, right};
    instance->process(nullptr, out, 8, TransportInfo{}, nullptr, 0, nullptr, 0);
    instance->process(nullptr, out, 8, TransportInfo{}, nullptr, 0, nullptr, 0);
    // Two blocks were processed but the workgroup is announced once, on the first of them.
    EXPECT_EQ(plugin.probe(*instance)->workgroupCalls, 1);
    EXPECT_EQ(plugin.probe(*instance)->lastWorkgroup, wg);
    instance->shutdown();
    EXPECT_EQ(static_cast<AudioWorkgroup*>(wg)->refCount.load(), 1);
    audioWorkgroupRelease(wg);
}

TEST(PluginInstance, ControlTickReachesTheProcessorWhileOneExists) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    ProbeProcessor* probe = plugin.probe(*instance);
    instance->controlTick();
    instance->controlTick();
    EXPECT_EQ(probe->controlTicks, 2);
    EXPECT_EQ(probe->tickedInstance, instance.get());
    // shutdown releases the processor, so the probe pointer must not be read after this line.
    instance->shutdown();
    instance->controlTick(); // nothing left to tick
}

TEST(PluginInstance, StandaloneEditorFormsReportTheDescriptorSize) {
    TestPlugin plugin;
    plugin.descriptor.editorWidth = 1400;
    plugin.descriptor.editorHeight = 449;
    auto instance = plugin.makeInstance(false);
    int w = 0, h = 0;
    // openEditor returns false for this null parent, yet it still writes the descriptor's size
    // into both arguments.
    EXPECT_FALSE(instance->openEditor(nullptr, w, h));
    EXPECT_EQ(w, 1400);
    EXPECT_EQ(h, 449);
}

} // namespace
} // namespace zra::test
