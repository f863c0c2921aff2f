// Property data a host sets is outside input: each record of the fuzz bytes
// sets (and reads back) one property of a fresh unit, pointer fields
// replaced by values a host could really pass; the unit is then
// initialized and rendered once. The unit is a small plug-in of this file
// with every kind of bus, a bypass, groups, presets and MIDI output, so that
// each property has something to act on (and a block costs little).
#include "auv2_fuzz_input.h"
#include "zra/core/param_group.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/process_context.h"
#include "zra/core/processor.h"
#include "zra/formats/auv2/au_calls.h"
#include "zra/formats/auv2/au_component_manager.h"
#include "zra/formats/auv2/auv2_entry.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace zra;
using namespace zra::au;

class PassProcessor final : public Processor {
public:
    void prepare(const ProcessSetup&) override {}
    void reset() override {}
    void process(ProcessContext& c) override {
        for (unsigned ch = 0; c.outputs && ch < 2; ++ch)
            if (c.outputs[ch]) std::memset(c.outputs[ch], 0, c.numFrames * sizeof(float));
    }
};

const PluginDescriptor& fuzzDescriptor() {
    static const PluginDescriptor d = [] {
        static ParamDef params[3];
        static const char* const units[] = {"dB", "ms", ""};
        for (int k = 0; k < 3; ++k) {
            params[k].id = uint32_t(100 + k);
            params[k].name = "F";
            params[k].unit = units[k];
            params[k].flags = ParamDef::kAutomatable | (k == 2 ? ParamDef::kBypass : 0);
        }
        static float values[2][3] = {{0.1f, 0.2f, 0.0f}, {0.9f, 0.8f, 1.0f}};
        static FactoryPreset presets[2] = {{"A", values[0], nullptr, 0}, {"B", values[1], nullptr, 0}};
        static const ParamGroup groups[] = {{3, -1, "G"}, {5, 0, "H"}};
        static const uint16_t membership[] = {1, 2, 0};
        static const MainLayoutPair layouts[] = {
            {layout::Stereo, layout::Stereo}, {layout::Mono, layout::Stereo}, {layout::Discrete, layout::Discrete}};
        static const NoteName names[] = {{36, "Kick"}};
        PluginDescriptor x;
        x.name = "Fuzz";
        x.auType = fourCc("aumu");
        x.mainInputs = 2;
        x.mainOutputs = 2;
        x.numParams = 3;
        x.params = params;
        x.numPresets = 2;
        x.presets = presets;
        x.auxOutputBuses = 1;
        x.auxInputBuses = 1;
        x.sidechainChannels = 1;
        x.emitsNoteEvents = 1;
        x.rawMidi = 1;
        x.numGroups = 2;
        x.groups = groups;
        x.paramGroup = membership;
        x.numMainLayouts = 3;
        x.mainLayouts = layouts;
        x.numNoteNames = 1;
        x.noteNames = names;
        return x;
    }();
    return d;
}

Processor* passFactory() {
    return new PassProcessor;
}

const PluginEntry kFuzzEntry{&fuzzDescriptor, &passFactory};

void* fuzzLookup(int16_t selector) {
    return auLookupFor(fuzzDescriptor(), selector);
}

AudioComponentPlugInInterface* fuzzFactory(const AudioComponentDescription*) {
    return makeAuInterface(kFuzzEntry, &fuzzLookup);
}

const PropertyId kIds[] = {0,  1,  2,  3,  4,  5,  8,  11, 12, 13, 14, 19, 20, 21, 22, 23,   24,   27,
                           29, 31, 32, 33, 35, 36, 38, 47, 48, 49, 51, 60, 1006, 64000, 7, 9};

OSStatus silentInput(void*, uint32_t* flags, const AudioTimeStamp*, uint32_t, uint32_t frames, AudioBufferList* l) {
    for (uint32_t k = 0; k < l->numberBuffers; ++k)
        if (l->buffers[k].data) std::memset(l->buffers[k].data, 0, frames * 4);
    *flags |= 0x10;
    return 0;
}

OSStatus midiOut(void*, const AudioTimeStamp*, uint32_t, const MidiPacketList*) {
    return 0;
}

OSStatus tempo(void*, double* beat, double* bpm) {
    *beat = 1.0;
    *bpm = 1e9; // a host's odd value passes through unchanged
    return 0;
}

// Replaces the pointer fields of a record with real ones.
void patchPointers(PropertyId id, std::vector<uint8_t>& bytes, cf::Ref& owned, AudioUnit self) {
    auto put = [&](size_t at, const void* p) {
        if (bytes.size() >= at + sizeof(p)) std::memcpy(bytes.data() + at, &p, sizeof(p));
    };
    const uint8_t pick = bytes.empty() ? 0 : bytes[0];
    switch (id) {
    case prop::kClassInfo: owned = cf::makeDictionary(); put(0, owned); break;
    case prop::kMakeConnection: put(0, pick & 1 ? nullptr : self); break; // rendered only after a reset below
    case prop::kSetRenderCallback: put(0, pick & 1 ? nullptr : reinterpret_cast<void*>(&silentInput)); put(8, nullptr); break;
    case prop::kHostCallbacks:
        bytes.resize(bytes.size() / 8 * 8); // a host passes whole procedure pointers
        for (size_t at = 0; at < 40; at += 8) put(at, nullptr);
        if (pick & 1) put(8, reinterpret_cast<void*>(&tempo));
        break;
    case prop::kPresentPreset: owned = pick & 1 ? cf::makeString("n") : nullptr; put(8, owned); break;
    case prop::kMidiOutputCallback: put(0, reinterpret_cast<void*>(&midiOut)); put(8, nullptr); break;
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Component* component = registerComponent({fourCc("aumu"), fourCc("fuzz"), 0, 0, 0}, &fuzzFactory);
    AudioUnit unit = nullptr;
    if (instanceNew(component, &unit) != err::kOk) std::abort();
    auv2fuzz::Reader r{data, size};
    while (r.left() >= 4) {
        const PropertyId id = kIds[r.byte() % (sizeof(kIds) / sizeof(kIds[0]))];
        const Scope scope = r.byte() % 4;
        const Element element = r.byte() % 4;
        const std::string raw = r.bytes(r.byte() % 48);
        std::vector<uint8_t> bytes(raw.begin(), raw.end());
        cf::Ref owned = nullptr;
        patchPointers(id, bytes, owned, unit);
        call::setProperty(unit, id, scope, element, bytes.empty() ? nullptr : bytes.data(), uint32_t(bytes.size()));
        cf::release(owned);
        if (id == prop::kMakeConnection) {
            AudioUnitConnection none{nullptr, 0, 0}; // a unit pulling itself would never end
            call::setProperty(unit, id, 0, 0, &none, sizeof(none));
        }
        uint32_t info = 0;
        call::getPropertyInfo(unit, id, scope, element, &info, nullptr);
    }
    if (call::initialize(unit) == err::kOk) {
        // Every output bus, so the shared pass and its cache are exercised too.
        uint32_t frames = 0, fsize = 4;
        call::getProperty(unit, prop::kMaximumFramesPerSlice, 0, 0, &frames, &fsize);
        frames = frames < 64 ? frames : 64;
        std::vector<float> left(frames), right(frames);
        alignas(8) unsigned char storage[sizeof(AudioBufferList) + sizeof(AudioBuffer)];
        auto* list = reinterpret_cast<AudioBufferList*>(storage);
        list->numberBuffers = 2;
        list->buffers[0] = {1, frames * 4, left.data()};
        list->buffers[1] = {1, frames * 4, right.data()};
        AudioTimeStamp t{};
        t.flags = kTimeStampSampleTimeValid;
        call::midiEvent(unit, 0x90, 60, 100, 0);
        call::render(unit, nullptr, &t, 0, frames, list);
        call::render(unit, nullptr, &t, 1, frames, list);
    }
    instanceDispose(unit);
    return 0;
}
