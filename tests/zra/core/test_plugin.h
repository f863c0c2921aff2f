#pragma once

#include "zra/core/factory_preset.h"
#include "zra/core/midi_buffer.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/process_context.h"
#include "zra/core/process_setup.h"
#include "zra/core/processor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zra::test {

// A processor that records what the instance hands it. Everything it does
// on the audio thread uses fixed storage, so allocation counts stay honest.
class ProbeProcessor : public Processor {
public:
    static constexpr unsigned kMaxRecorded = 4096;

    void attached(PluginInstance&) override { attachedCount += 1; }
    void prepare(const ProcessSetup& s) override {
        prepareCount += 1;
        lastSetup = s;
        paramChangeCount = 0;
    }
    void reset() override { resetCount += 1; }
    void process(ProcessContext& c) override;
    bool supportsDoublePrecision() const override { return true; }
    void processDouble(ProcessContext& c) override;
    void paramChanged(unsigned index, float value) override {
        if (paramChangeCount < kMaxRecorded) paramChanges[paramChangeCount++] = {index, value};
    }
    void audioWorkgroupChanged(void* wg) override {
        workgroupCalls += 1;
        lastWorkgroup = wg;
    }
    bool isParamLocked(unsigned index, const ParamStore&) const override {
        return index < 64 && (lockedMask >> index) & 1;
    }
    size_t extraStateSize() const override { return extra.size(); }
    size_t saveExtraState(uint8_t* buffer, size_t capacity) override;
    bool loadExtraState(const uint8_t* data, size_t size, unsigned version) override {
        loadedExtra.assign(data, data + size);
        loadedVersion = version;
        loadCalls += 1;
        return loadResult;
    }
    void patchLoaded() override { patchLoadedCount += 1; }
    void controlTick(PluginInstance& p) override {
        controlTicks += 1;
        tickedInstance = &p;
    }

    std::vector<std::pair<unsigned, float>> changes() const {
        return {paramChanges.begin(), paramChanges.begin() + paramChangeCount};
    }
    std::vector<NoteEvent> events() const {
        return {seenEvents.begin(), seenEvents.begin() + seenEventCount};
    }

    // Behaviour.
    uint8_t reportSilent = 0;
    float outputValue = 0.25f;
    std::vector<NoteEvent> emit;       // copied into outEvents each call
    std::vector<MidiMessage> emitMidi; // appended to midiOut each call
    uint64_t lockedMask = 0;
    std::vector<uint8_t> extra;
    size_t extraOverwrite = 0; // when set, saveExtraState claims this many bytes
    size_t extraGrow = 0;      // bytes saveExtraState writes beyond what extraStateSize announced
    bool loadResult = true;

    // Records.
    int attachedCount = 0, prepareCount = 0, resetCount = 0, processCount = 0, doubleCount = 0;
    int workgroupCalls = 0, patchLoadedCount = 0, loadCalls = 0, controlTicks = 0;
    PluginInstance* tickedInstance = nullptr;
    void* lastWorkgroup = nullptr;
    ProcessSetup lastSetup;
    std::array<std::pair<unsigned, float>, kMaxRecorded> paramChanges{};
    unsigned paramChangeCount = 0;
    std::array<NoteEvent, PluginInstance::kMaxEvents> seenEvents{};
    unsigned seenEventCount = 0;
    unsigned seenMidiIn = 0;
    std::array<MidiMessage, 16> seenMidi{};
    std::array<std::array<uint8_t, 16>, 16> seenMidiBytes{};
    std::vector<uint8_t> loadedExtra;
    unsigned loadedVersion = 0;
    ProcessContext lastContext;

private:
    void record(ProcessContext& c);
};

// A small descriptor the tests shape freely: parameter k has id 10 + k,
// range 0..1, default 0.5 unless changed.
struct TestPlugin {
    static constexpr unsigned kMaxParams = 16;

    TestPlugin();
    void setParamCount(unsigned n);
    PluginEntry entry() const;
    // Creates, initialises (when requested) and prepares an instance.
    std::unique_ptr<PluginInstance> makeInstance(bool prepare = true, unsigned maxBlock = 64);
    ProbeProcessor* probe(PluginInstance& p) const { return static_cast<ProbeProcessor*>(p.processor); }

    ParamDef params[kMaxParams];
    float presetValues[4][kMaxParams] = {};
    FactoryPreset presets[4];
    PluginDescriptor descriptor;
    bool factoryFails = false;
    ProcessSetup setup;
};

// The plug-in the entry's functions answer for (set by TestPlugin::entry).
extern TestPlugin* gCurrentPlugin;

} // namespace zra::test
