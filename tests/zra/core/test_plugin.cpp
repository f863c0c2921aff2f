/*
 * Gives tests a plug-in whose processor notes what it receives and answers with what the test
 * configured. TestPlugin::makeInstance builds an entry whose two functions find their TestPlugin
 * through gCurrentPlugin, since plain function pointers carry no state. The latest entry() call
 * decides which TestPlugin answers, so that object must outlive the use of the entry. Both process
 * calls go through record() before they fill the outputs with a constant.
 */
#include "test_plugin.h"

#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace zra::test {

TestPlugin* gCurrentPlugin = nullptr;

namespace {

// Instances register the real disk when no file system exists; the process
// owns it until here.
class FileSystemCleanup : public testing::Environment {
public:
    void TearDown() override { zr::VirtualFileSystem::instance().deleteAllFileSystems(); }
};

// Runs during static initialisation, before the tests start. GoogleTest takes ownership of the
// environment and deletes it.
const bool gCleanupRegistered = [] {
    testing::AddGlobalTestEnvironment(new FileSystemCleanup);
    return true;
}();

} // namespace

void ProbeProcessor::record(ProcessContext& c) {
    // Copied before the output fields below are written, so lastContext shows the context as it
    // arrived.
    lastContext = c;
    seenEventCount = c.numEvents;
    std::copy(c.events, c.events + c.numEvents, seenEvents.begin());
    seenMidiIn = c.midiIn ? c.midiIn->count : 0;
    // With 20 incoming messages seenMidiIn is 20, but only the first 16 are stored.
    for (unsigned k = 0; k < seenMidiIn && k < seenMidi.size(); ++k) {
        seenMidi[k] = c.midiIn->messages[k];
        std::memcpy(seenMidiBytes[k].data(), seenMidi[k].data, std::min<uint32_t>(seenMidi[k].size, 16));
    }
    c.outputSilent = reportSilent;
    if (c.outEvents) {
        const unsigned n = std::min<unsigned>(unsigned(emit.size()), c.outEventCapacity);
        std::copy(emit.begin(), emit.begin() + n, c.outEvents);
        c.numOutEvents = n;
    }
    if (c.midiOut) {
        for (const MidiMessage& m : emitMidi)
            c.midiOut->append(m.sampleOffset, m.data, m.size);
    }
}

void ProbeProcessor::process(ProcessContext& c) {
    processCount += 1;
    record(c);
    for (unsigned ch = 0; c.outputs && ch < 2; ++ch) {
        if (c.outputs[ch]) std::fill(c.outputs[ch], c.outputs[ch] + c.numFrames, outputValue);
    }
}

void ProbeProcessor::processDouble(ProcessContext& c) {
    doubleCount += 1;
    record(c);
    for (unsigned ch = 0; c.outputs64 && ch < 2; ++ch) {
        if (c.outputs64[ch]) std::fill(c.outputs64[ch], c.outputs64[ch] + c.numFrames, double(outputValue));
    }
}

size_t ProbeProcessor::saveExtraState(uint8_t* buffer, size_t capacity) {
    if (extraOverwrite) return extraOverwrite;
    const size_t n = extra.size() + extraGrow;
    // Too small a buffer stays untouched and the needed size is returned. With 3 extra bytes and
    // extraGrow 2, capacity 4 returns 5 and writes nothing; capacity 5 gets the 3 bytes and two of
    // filler.
    if (n > capacity) return n;
    std::copy(extra.begin(), extra.end(), buffer);
    std::fill(buffer + extra.size(), buffer + n, uint8_t(0x5A));
    return n;
}

namespace {

const PluginDescriptor& currentDescriptor() {
    return gCurrentPlugin->descriptor;
}

Processor* currentFactory() {
    return gCurrentPlugin->factoryFails ? nullptr : new ProbeProcessor;
}

} // namespace

// The descriptor and presets point into this object's own arrays, so a copied TestPlugin would
// still refer to the original's. All 16 parameters are filled in although 4 are announced, which
// lets setParamCount go up to kMaxParams.
TestPlugin::TestPlugin() {
    for (unsigned k = 0; k < kMaxParams; ++k) {
        params[k].id = 10 + k;
        params[k].name = "P";
        params[k].minValue = 0.0f;
        params[k].maxValue = 1.0f;
        params[k].defaultValue = 0.5f;
        params[k].flags = ParamDef::kAutomatable;
    }
    for (unsigned r = 0; r < 4; ++r) {
        presets[r].name = r == 0 ? "Bright" : r == 1 ? "Dark" : r == 2 ? "Soft" : "Wide";
        presets[r].values = presetValues[r];
        for (unsigned k = 0; k < kMaxParams; ++k)
            presetValues[r][k] = 0.1f * float(r + 1);
    }
    descriptor.name = "Probe";
    descriptor.mainInputs = 0;
    descriptor.mainOutputs = 2;
    descriptor.numParams = 4;
    descriptor.params = params;
    descriptor.numPresets = 4;
    descriptor.presets = presets;
    descriptor.stateVersion = 3;
    descriptor.defaultPreset = -1;
    setup.sampleRate = 48000.0;
    setup.mainOutputs = 2;
}

void TestPlugin::setParamCount(unsigned n) {
    descriptor.numParams = uint16_t(n);
}

PluginEntry TestPlugin::entry() const {
    gCurrentPlugin = const_cast<TestPlugin*>(this);
    PluginEntry e;
    e.descriptor = &currentDescriptor;
    e.createProcessor = &currentFactory;
    return e;
}

std::unique_ptr<PluginInstance> TestPlugin::makeInstance(bool prepare, unsigned maxBlock) {
    // Static, so the entry outlives this call. Overwriting it is harmless to earlier instances
    // because the two function pointers are the same each time.
    static PluginEntry entryStorage;
    entryStorage = entry();
    auto p = std::make_unique<PluginInstance>();
    if (!p->init(entryStorage)) return nullptr;
    if (prepare) {
        setup.maxBlockFrames = maxBlock;
        setup.mainInputs = descriptor.mainInputs;
        setup.mainOutputs = descriptor.mainOutputs;
        p->prepare(setup);
    }
    return p;
}

} // namespace zra::test
