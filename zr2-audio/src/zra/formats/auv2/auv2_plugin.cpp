/*
 * Builds and tears down the state behind one unit and settles which channel layout pair it runs
 * with. The constructor takes the main channel counts from the descriptor, and the property
 * setters may change those counts and the layout tags while the unit is uninitialized.
 * initialize() then resolves them to a layout index and two channel maps, prepares the instance
 * and allocates the audio buffers. uninitialize() drops those buffers but keeps the settings, so
 * the unit can be initialized again with another format.
 */
#include "zra/formats/auv2/auv2_plugin.h"

#include "zra/core/process_setup.h"
#include "zra/formats/auv2/au_layout_tags.h"
#include "zra/formats/auv2/au_midi_names.h"
#include "zra/formats/auv2/auv2_editor_view.h"

#include "detached/linux/plugin_editor.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace zra {

using namespace au;

namespace {

void makeBufferList(Auv2Plugin::BufferList& b, unsigned capacity) {
    // AudioBufferList already contains one AudioBuffer, so only capacity - 1 more are added: six
    // channels need the list plus five. The test for zero keeps the unsigned subtraction from
    // wrapping to a huge size.
    const size_t bytes = sizeof(AudioBufferList) + sizeof(AudioBuffer) * (capacity > 0 ? capacity - 1 : 0);
    b.storage = std::make_unique<unsigned char[]>(bytes);
    b.list = reinterpret_cast<AudioBufferList*>(b.storage.get());
    b.list->numberBuffers = capacity;
}

// The list pointer is a view into storage, so it is cleared along with it and never left dangling.
void freeBufferList(Auv2Plugin::BufferList& b) {
    b.list = nullptr;
    b.storage.reset();
}

std::unique_ptr<float[]> floats(size_t n) {
    return std::make_unique<float[]>(n);
}

} // namespace

Auv2Plugin::Auv2Plugin(AudioUnit unit, const PluginEntry& entry)
    : componentInstance(unit), descriptor(&entry.descriptor()) {
    // A constructor has no status to return, so a failed init is remembered here and reported by
    // initialize().
    initFailed = !instance.init(entry);
    plugin_detached::pluginAddRef();
    instance.editorOps = &auEditorWindowOps();
    sampleRate = 44100.0;
    maxFramesPerSlice = 1156;
    inChannels = desc().mainInputs;
    outChannels = desc().mainOutputs;
    // The first parameter flagged as bypass wins. If there is none the index stays -1, and the
    // bypass property is then refused.
    for (unsigned i = 0; i < desc().numParams; ++i) {
        if (desc().params[i].flags & ParamDef::kBypass) {
            bypassParamIndex = int32_t(i);
            break;
        }
    }
    midiRing = std::make_unique<MidiByteRing>();
    midiBuffer = std::make_unique<MidiBuffer>();
    midiOutPackets = std::make_unique<unsigned char[]>(kMidiOutBytes);
    const unsigned presets = desc().presets ? desc().numPresets : 0;
    // Allocates one record even when there are no presets. Each name is a string reference this
    // object owns until the destructor releases it.
    factoryPresets = std::make_unique<PresetRecord[]>(presets > 0 ? presets : 1);
    for (unsigned i = 0; i < presets; ++i) {
        const char* name = desc().presets[i].name;
        factoryPresets[i] = {int32_t(i), cf::makeString(name ? name : "")};
    }
    factoryPresetCount = uint16_t(presets);
}

Auv2Plugin::~Auv2Plugin() {
    // The note name document has to be found before instance.shutdown(), because the lookup needs
    // the processor.
    char path[1024];
    if (instance.processor && instance.processor->hasNoteNames() &&
        midiNameDocumentPath(instance, this, path, sizeof(path)))
        ::unlink(path);
    uninitialize();
    instance.shutdown();
    plugin_detached::pluginRelease();
    midiRing.reset();
    midiBuffer.reset();
    cf::release(presentPresetName);
    for (unsigned i = 0; i < factoryPresetCount; ++i) cf::release(factoryPresets[i].name);
    factoryPresets.reset();
}

OSStatus Auv2Plugin::initialize() {
    if (initFailed) return err::kFailedInitialization;
    if (initialized) return err::kOk;
    // Must run before makeProcessSetup, which takes the layoutIndex chosen here.
    if (!resolveLayout()) return err::kFormatNotSupported;
    const ProcessSetup setup = makeProcessSetup(desc(), layoutIndex, sampleRate, maxFramesPerSlice, false);
    instance.prepare(setup);
    if (inChannels > 0) {
        // Room for every channel at the largest slice: two channels at 1156 frames make 2312
        // floats.
        mainInBuffer = floats(size_t(inChannels) * maxFramesPerSlice);
        makeBufferList(mainInList, inChannels);
    }
    if (desc().sidechainChannels > 0) {
        sidechainBuffer = floats(size_t(desc().sidechainChannels) * maxFramesPerSlice);
        makeBufferList(sidechainList, desc().sidechainChannels);
    }
    // Auxiliary inputs are stereo. The second bound keeps the index inside the fixed arrays,
    // whatever the descriptor asks for.
    for (unsigned i = 0; i < desc().auxInputBuses && i < PluginInstance::kMaxAuxIn; ++i) {
        auxInBuffers[i] = floats(size_t(2) * maxFramesPerSlice);
        makeBufferList(auxInLists[i], 2);
    }
    if (setup.mainOutputs > 0) {
        // Main channels plus two for each auxiliary bus: a stereo main with one auxiliary bus at
        // 1156 frames needs 4 * 1156 = 4624 floats. The new block holds no rendered audio yet, so
        // the cache flag is cleared with it.
        outScratch = floats(size_t(setup.mainOutputs + 2 * desc().auxOutputBuses) * maxFramesPerSlice);
        outputCached = false;
    }
    initialized = true;
    return err::kOk;
}

void Auv2Plugin::uninitialize() {
    if (!initialized) return;
    mainInBuffer.reset();
    freeBufferList(mainInList);
    sidechainBuffer.reset();
    freeBufferList(sidechainList);
    for (unsigned i = 0; i < PluginInstance::kMaxAuxIn; ++i) {
        auxInBuffers[i].reset();
        freeBufferList(auxInLists[i]);
    }
    outScratch.reset();
    outputCached = false;
    initialized = false;
}

// Buses and layouts.

uint32_t Auv2Plugin::inputElementCount() const {
    return (desc().mainInputs > 0 ? 1u : 0u) + (desc().sidechainChannels > 0 ? 1u : 0u) + desc().auxInputBuses;
}

uint32_t Auv2Plugin::outputElementCount() const {
    return desc().mainOutputs > 0 ? 1u + desc().auxOutputBuses : 0u;
}

// Elements are packed in the order main, sidechain, auxiliary, and a missing bus shifts the later
// ones down. With no main input, a sidechain and two auxiliary buses, the sidechain is element 0
// and the auxiliaries are 1 and 2. Zero means there is no such element.
uint32_t Auv2Plugin::inputChannels(Element element) const {
    const bool hasMain = desc().mainInputs > 0;
    const bool hasSide = desc().sidechainChannels > 0;
    if (hasMain && element == 0) return inChannels;
    const Element side = hasMain ? 1 : 0;
    if (hasSide && element == side) return desc().sidechainChannels;
    const Element firstAux = side + (hasSide ? 1 : 0);
    if (element >= firstAux && element < firstAux + desc().auxInputBuses) return 2;
    return 0;
}

uint32_t Auv2Plugin::outputChannels(Element element) const {
    if (element == 0) return outChannels;
    return element <= desc().auxOutputBuses ? 2 : 0;
}

namespace {

ChannelLayout sideLayout(const MainLayoutPair& p, bool isInput) {
    return isInput ? p.input : p.output;
}

unsigned sideCount(const PluginDescriptor& d, const MainLayoutPair& p, bool isInput) {
    return isInput ? inputChannelsOf(d, p.input) : outputChannelsOf(d, p.output);
}

// Fills `map` for one side: processor channel c reads host buffer map[c].
void buildChannelMap(ChannelLayout l, unsigned n, int entry, uint8_t* map) {
    // Starts from identity, which stays in force for layouts without speaker roles or with the
    // same order on both sides.
    for (unsigned c = 0; c < 16; ++c) map[c] = uint8_t(c);
    const aulayout::Row& r = aulayout::row(l);
    if (l == layout::Discrete || aulayout::isAmbisonic(l) || r.count == 0 || entry >= r.count ||
        r.entries[entry].sameOrder)
        return;
    const ChannelLayoutInfo& info = channelLayoutInfo(l);
    // If the processor wants left, right, centre and the host sends left, centre, right, the map
    // becomes 0, 2, 1. A role the host order lacks keeps its own index.
    for (unsigned c = 0; c < n && c < 16; ++c) {
        for (unsigned k = 0; k < n && k < 16; ++k)
            if (r.entries[entry].hostOrder[k] == info.roles[c]) map[c] = uint8_t(k);
    }
}

} // namespace

// Looks at one side alone, so the host can change input and output in separate calls;
// resolveLayout() later demands a pair that fits both.
bool Auv2Plugin::mainCountSupported(bool isInput, unsigned count) const {
    for (int i = 0; i < mainLayoutCount(desc()); ++i)
        if (sideCount(desc(), effectiveMainLayout(desc(), i), isInput) == count) return true;
    return false;
}

// Collects into a local array so duplicates can be dropped even when out is null and only the
// count is wanted. A non-null out needs room for that count.
unsigned Auv2Plugin::supportedTags(bool isInput, uint32_t* out) const {
    uint32_t tags[kMaxTags];
    unsigned n = 0;
    auto add = [&](uint32_t tag) {
        if (n >= kMaxTags) return;
        for (unsigned k = 0; k < n; ++k)
            if (tags[k] == tag) return;
        tags[n++] = tag;
    };
    for (int i = 0; i < mainLayoutCount(desc()); ++i) {
        const MainLayoutPair p = effectiveMainLayout(desc(), i);
        const ChannelLayout l = sideLayout(p, isInput);
        const unsigned channels = sideCount(desc(), p, isInput);
        if (l == layout::None) continue;
        if (l == layout::Discrete) {
            add(aulayout::discreteTag(channels));
        } else if (aulayout::isAmbisonic(l)) {
            add(aulayout::ambisonicTag(channels));
        } else {
            const aulayout::Row& r = aulayout::row(l);
            for (int j = 0; j < r.count; ++j) add(r.entries[j].tag);
        }
    }
    if (out) std::memcpy(out, tags, n * sizeof(uint32_t));
    return n;
}

uint32_t Auv2Plugin::currentTag(bool isInput) const {
    const uint32_t chosen = isInput ? inLayoutTag : outLayoutTag;
    if (chosen) return chosen;
    int i = findMainLayoutByChannels(desc(), inChannels, outChannels);
    // Halfway through a format change the two counts may match no pair; the first pair then
    // supplies the answer.
    if (i < 0) i = 0;
    const MainLayoutPair p = effectiveMainLayout(desc(), i);
    return aulayout::firstTag(sideLayout(p, isInput), sideCount(desc(), p, isInput));
}

// The first pair that fits both counts and any chosen tags wins. Pairs can share counts and differ
// in tags, hence the further checks. Members are written only on a match, so a failure leaves the
// previous layout in place.
bool Auv2Plugin::resolveLayout() {
    for (int i = 0; i < mainLayoutCount(desc()); ++i) {
        const MainLayoutPair p = effectiveMainLayout(desc(), i);
        const unsigned nIn = sideCount(desc(), p, true);
        const unsigned nOut = sideCount(desc(), p, false);
        if (nIn != inChannels || nOut != outChannels) continue;
        int jIn = 0, jOut = 0;
        if (inLayoutTag && !aulayout::acceptsTag(p.input, nIn, inLayoutTag, &jIn)) continue;
        if (outLayoutTag && !aulayout::acceptsTag(p.output, nOut, outLayoutTag, &jOut)) continue;
        layoutIndex = uint16_t(i);
        buildChannelMap(p.input, nIn, jIn, inChannelMap);
        buildChannelMap(p.output, nOut, jOut, outChannelMap);
        return true;
    }
    return false;
}

} // namespace zra
